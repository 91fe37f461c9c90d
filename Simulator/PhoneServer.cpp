#include "PhoneServer.h"

#include <cairo.h>
#include <httplib.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/PendingFile.h"
#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"
#include "Foundation/Text.h"
#include "Kit/GuardedServer.h"
#include "Feature.h"
#include "Simulator.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"
#include "UI/ScreenCheck.h"

namespace {

std::atomic<bool> interrupted{false};
void onSignal(int) { interrupted = true; }

const char* kPage = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Halvern simulator</title>
<link rel="icon" type="image/png" href="/favicon.png">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
html, body { height: 100%; }
body { margin: 0; font: 13px sans-serif; background: #1d2227; color: #d8dee3; overflow: hidden; }
/* Wide windows: the phone stays in view on the left, the last command's result above the controls
   on the right, and only the controls scroll. */
#app { display: flex; height: 100vh; }
#device { flex: none; padding: 16px; overflow: hidden auto; scrollbar-gutter: stable; }
#panel { flex: 1; min-width: 0; display: flex; flex-direction: column; }
#result { flex: none; height: clamp(90px, 18vh, 220px); box-sizing: border-box; overflow: auto; padding: 12px 16px 10px; background: #252b31;
          border-bottom: 1px solid #3a4249; }
#result h2 { font-size: 13px; margin: 0 0 4px; color: #8fd16d; }
#controls { flex: 1; min-height: 0; overflow-y: auto; padding: 12px 16px 24px; display: grid; gap: 12px; align-content: start;
            align-items: start;
            grid-template-columns: repeat(auto-fill, minmax(300px, 1fr)); }
@media (max-width: 799px) {
  body { overflow: auto; }
  #app { display: block; height: auto; }
  #result { height: auto; max-height: 50vh; }
  #controls { overflow: visible; }
}
/* The phone: a dark body with a speaker slot above the screen and a home button below. */
#phone { position: relative; width: 320px; padding: 44px 18px 60px; border-radius: 40px; transform-origin: top left;
         background: linear-gradient(160deg, #3a4047, #15181b); box-shadow: 0 10px 30px #000a, inset 0 0 0 2px #50575e; }
#phone::before { content: ""; position: absolute; left: 50%; top: 19px; width: 64px; height: 6px; margin-left: -32px;
                 border-radius: 3px; background: #0b0d0f; }
#phone::after { content: ""; position: absolute; left: 50%; bottom: 9px; width: 40px; height: 40px; margin-left: -22px;
                border-radius: 50%; border: 2px solid #5a6168; background: #15181b; }
#screen { display: block; width: 320px; height: %HEIGHT%px; cursor: pointer; user-select: none;
          -webkit-user-drag: none; background: #000; box-shadow: 0 0 0 2px #0b0d0f; }
#screen:focus { outline: 3px solid #8fd16d; outline-offset: 2px; }
body.stopped #screen { opacity: .35; }
#runstate { display: none; margin: 0 0 8px; padding: 6px 8px; border-radius: 4px; background: #5c2b25; color: #ffd9d3; }
body.stopped #runstate { display: block; }
#notices { margin: 6px 0 0; padding: 0 0 0 18px; color: #ffb4a8; }
#notices:empty { display: none; }
fieldset { border: 1px solid #3a4249; border-radius: 8px; padding: 8px 12px 10px; margin: 0; background: #252b31; min-width: 0; }
legend { color: #8fd16d; padding: 0 4px; font-weight: bold; }
fieldset div { margin: 5px 0; display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
input, select, button { font: inherit; background: #1b2025; color: #e6ebef; border: 1px solid #46505a;
                        border-radius: 4px; padding: 3px 6px; max-width: 100%; box-sizing: border-box; }
button { background: #37702a; border-color: #4b8f3a; cursor: pointer; }
button:hover { background: #428a31; }
input { width: 110px; }
label { color: #b9c3cb; }
#last { font-family: monospace; white-space: pre-wrap; word-break: break-word; }
#last .ok { color: #8fd16d; } #last .fail { color: #ff8f80; }
.hint { color: #9aa5ae; }
/* A file from this computer: the label is the button (a click or a key on it opens the browser's
   file chooser), the file field itself stays out of sight. */
.pick { background: #2e4f6b; border: 1px solid #4a7394; border-radius: 4px; padding: 3px 6px; color: #e6ebef; cursor: pointer; }
.pick:hover { background: #36607f; }
.pick:focus-visible { outline: 2px solid #8fd16d; outline-offset: 1px; }
.pick input { display: none; }
</style></head>
<body>
<div id="app">
<section id="device" aria-label="Phone">
 <div id="phone"><img id="screen" src="/screen.png" draggable="false" tabindex="0"
   alt="phone screen: click to tap, drag to swipe; with it in focus, keys type into the field being edited"></div>
</section>
<section id="panel">
 <div id="result">
  <div id="runstate" role="alert">The simulator is not running. Start it again (make run) and this page picks it up.</div>
  <h2 id="lasthead">Last command</h2>
  <div id="last" role="status" aria-labelledby="lasthead">none yet</div>
  <ul id="notices" aria-label="Simulator notices"></ul>
 </div>
 <div id="controls">
 <fieldset><legend>Calls</legend>
  <div><label for="number">Number</label> <input id="number" value="13800138000"> <button data-cmd="call">Incoming call</button>
       <button data-line="hangup">Hang up</button></div></fieldset>
 <fieldset><legend>Device</legend>
  <div><button data-line="shake">Shake</button> <button data-line="background">Background</button>
       <button data-line="foreground">Foreground</button> <button data-line="reboot">Reboot</button></div>
  <div><label for="level">Battery %</label> <input id="level" value="50" style="width:48px">
       <label for="charge">state</label>
       <select id="charge"><option>charging</option><option>unplugged</option><option>full</option></select>
       <button data-cmd="battery">Set</button></div>
  <div><label for="net">Traffic on</label> <select id="net"><option>wifi</option><option>mobile</option></select>
       <label for="rx">in</label> <input id="rx" value="1048576" style="width:72px">
       <label for="tx">out</label> <input id="tx" value="65536" style="width:60px">
       <button data-cmd="traffic">Add</button></div></fieldset>
 <fieldset><legend>Typing</legend>
  <div class="hint">Click the phone's screen, then type: keys go to the field being edited; Enter is the return key.</div>
  <div><label for="typed">Text</label> <input id="typed" value="hello" style="width:150px"> <button data-cmd="type">Type</button></div>
  <div><label for="copied">Copied text</label> <input id="copied" value="13800138000" style="width:150px"> <button data-cmd="pasteboard">Copy in another app</button></div>
  <div class="hint">Hold a click half a second for a long press.</div></fieldset>
 <fieldset><legend>Microphone</legend>
  <div><label for="hz">Hears Hz</label> <input id="hz" value="440" style="width:56px"> <button data-cmd="tone">Tone</button>
       <button data-line="mic silence">Silence</button> <button data-line="mic off">No microphone</button></div>
  <div><label for="wav">Sound file</label> <input id="wav" value="voice.wav" title="a WAVE file in the home folder" style="width:150px">
       <button data-cmd="mic">Play in</button>
       <label class="pick">Upload… <input type="file" data-upload="wav" accept=".wav,audio/wav"></label></div>
  <div>Interruption <button data-line="interrupt begin">Begin</button> <button data-line="interrupt end">End</button></div></fieldset>
 <fieldset><legend>Phone line</legend>
  <div>SIM <button data-line="sim telecom">Telecom</button> <button data-line="sim mobile">Mobile</button>
       <button data-line="sim none">None</button></div>
  <div>Signal <button data-line="signal on">On</button> <button data-line="signal off">Off</button>
       <button data-line="signal airplane">Airplane</button></div>
  <div>Carrier answers <button data-line="carrier ok">OK</button> <button data-line="carrier error">Error</button></div>
  <div>Network <button data-line="network none">None</button> <button data-line="network wifi">Wi-Fi</button>
       <button data-line="network mobile">Mobile</button> <button data-line="network auto">Machine's</button></div>
  <div>Opened <span id="opened"></span></div>
  <div>Text messages <div id="messages" style="white-space:pre-wrap"></div></div></fieldset>
 <fieldset><legend>Location</legend>
  <div><label for="lat">Latitude</label> <input id="lat" value="31.2304" style="width:80px">
       <label for="lon">Longitude</label> <input id="lon" value="121.4737" style="width:80px">
       <button data-cmd="location">Move here</button></div>
  <div>Location services <button data-line="locationservices on">On</button> <button data-line="locationservices off">Off</button></div>
  <div>App's permission <button data-line="grant location">Grant</button> <button data-line="revoke location">Revoke</button></div></fieldset>
 <fieldset><legend>Notifications</legend>
  <div><label for="key">Banner</label> <select id="key" style="width:100%">%NOTIFICATIONS%</select>
       <button data-cmd="notify">Tap</button></div></fieldset>
 <fieldset><legend>Time</legend>
  <div id="time"><span id="now"></span> <button data-line="clock">Show</button></div>
  <div><label for="when">Clock</label> <input id="when" value="2014-03-09T08:00:00" style="width:170px"> <button data-cmd="clockset">Set clock</button></div>
  <div><label for="zone">Time zone</label> <input id="zone" value="Asia/Shanghai" style="width:170px"> <button data-cmd="timezone">Set zone</button></div></fieldset>
%FEATURES%
 <fieldset><legend>Script command</legend>
  <div><label for="line">Command</label> <input id="line" value="tree" style="width:200px"> <button data-cmd="line">Run</button></div></fieldset>
 </div>
</section>
</div>
<script>
let token = '%TOKEN%', height = %HEIGHT%, run = '', frame = '';
const img = document.getElementById('screen');
const last = document.getElementById('last');
const $ = id => document.getElementById(id);
let down = null, downAt = 0;

// ---- The screen: a new picture only when the simulator says the screen changed.
let loading = false, wanted = '';
function showFrame(name) {
  wanted = name;
  if (loading) return;
  loading = true;
  const next = new Image();
  next.onload = next.onerror = () => {
    if (next.complete && next.naturalWidth) img.src = next.src;
    loading = false;
    if (wanted !== name) showFrame(wanted);
  };
  next.src = '/screen.png?frame=' + name;
}

function show(line, ok, text) {
  last.textContent = '';
  const head = document.createElement('span');
  head.className = ok ? 'ok' : 'fail';
  head.textContent = (ok ? '\u2713 ' : '\u2717 ') + line;
  last.appendChild(head);
  if (text) last.appendChild(document.createTextNode('\n' + text));
}

// Commands run one after another, in the order they were given.
let queue = Promise.resolve();
function enqueue(task) { queue = queue.then(task, task); return queue; }
async function send(line) {
  let j;
  try {
    const r = await fetch('/cmd', {method: 'POST', body: line,
      headers: {'Content-Type': 'text/plain; charset=utf-8', 'X-Halvern-Token': token}});
    j = await r.json();
  } catch (e) {
    show(line, false, document.body.classList.contains('stopped') ? 'the simulator is not running' : String(e));
    return;
  }
  const out = j.output || '';
  show(line, j.ok, j.ok ? out : j.error + (out ? '\n' + out : ''));
  if (j.frame) showFrame(j.frame);
}
function runLine(line) { return enqueue(() => send(line)); }

// ---- Clicks and drags on the screen are taps, long presses and swipes.
function point(e) {
  const r = img.getBoundingClientRect();
  return [Math.round((e.clientX - r.left) * 320 / r.width), Math.round((e.clientY - r.top) * height / r.height)];
}
img.addEventListener('mousedown', e => { e.preventDefault(); img.focus(); down = point(e); downAt = Date.now(); });
img.addEventListener('mouseup', e => {
  if (!down) return;
  const up = point(e), d = Math.hypot(up[0] - down[0], up[1] - down[1]);
  const still = d < 8 ? (Date.now() - downAt >= 500 ? 'longpress' : 'tap') : null;
  runLine(still ? `${still} ${down[0]} ${down[1]}` : `swipe ${down[0]} ${down[1]} ${up[0]} ${up[1]}`);
  down = null;
});

// A script word in double quotes (backslash and quote escaped, the return and delete keys as \n and \b).
const quoted = t => '"' + t.replace(/[\\"]/g, c => '\\' + c).replace(/\n/g, '\\n').replace(/\x08/g, '\\b') + '"';

// ---- Keys typed with the screen in focus go to the phone's field being edited.
let typed = '', typingQueued = false;
img.addEventListener('keydown', e => {
  if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
  const ch = e.key === 'Enter' ? '\n' : e.key === 'Backspace' ? '\b' : [...e.key].length === 1 ? e.key : null;
  if (ch === null) return;
  e.preventDefault();
  typed += ch;
  if (typingQueued) return;
  typingQueued = true;
  enqueue(() => { typingQueued = false; const t = typed; typed = ''; return t ? send('type ' + quoted(t)) : null; });
});

// ---- The controls.
class EmptyField extends Error {}
const nameOf = el => (el.labels && el.labels.length ? el.labels[0].textContent.trim() : el.id);
const v = id => {
  const el = $(id);
  if (!el) throw new EmptyField('the page has no field "' + id + '"');
  if (el.value.trim() === '') throw new EmptyField('the field "' + nameOf(el) + '" is empty');
  return el.value;
};
const lines = { call: () => 'call ' + v('number'), battery: () => `battery ${v('level')} ${v('charge')}`,
  location: () => `location ${v('lat')} ${v('lon')}`, traffic: () => `traffic ${v('net')} ${v('rx')} ${v('tx')}`,
  notify: () => 'notify ' + v('key'), line: () => v('line'),
  tone: () => 'mic tone ' + v('hz'), mic: () => 'mic ' + quoted(v('wav')),
  type: () => 'type ' + quoted(v('typed')), pasteboard: () => 'pasteboard ' + quoted(v('copied')),
  clockset: () => `clock set "${v('when')}"`, timezone: () => 'timezone ' + v('zone') };
// A feature's button: its template with {id} replaced by that input's value, {"id"} by it quoted,
// and {?id} by the value or, when it is empty (a choice such as "any request"), by nothing.
const filled = t => t.replace(/\{(\?)?("?)([A-Za-z0-9_-]+)\2\}/g,
  (m, optional, q, id) => optional && $(id) && $(id).value.trim() === '' ? '' : q ? quoted(v(id)) : v(id)).replace(/ +$/, '');
function lineOf(b) {
  return b.dataset.line || (b.dataset.template ? filled(b.dataset.template) : lines[b.dataset.cmd]());
}
document.querySelectorAll('#controls button').forEach(b => b.addEventListener('click', () => {
  let line;
  try { line = lineOf(b); } catch (e) {
    if (!(e instanceof EmptyField)) throw e;
    show(b.textContent.trim(), false, e.message);
    return;
  }
  runLine(line);
}));
// Enter in a field presses the button that follows it in its row (or the row's first).
document.querySelectorAll('#controls input:not([type=file])').forEach(i => i.addEventListener('keydown', e => {
  if (e.key !== 'Enter' || e.isComposing) return;
  const row = i.closest('div') || i.parentElement;
  const buttons = [...row.querySelectorAll('button')];
  const b = buttons.find(b => i.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) || buttons[0];
  if (!b) return;
  e.preventDefault();
  b.click();
}));

// ---- A file picked on this computer lands in the home folder, and the field beside it names it.
const largestUpload = %LARGEST_UPLOAD%;
async function upload(file, field) {
  const head = 'Upload ' + file.name;
  if (file.size > largestUpload) return show(head, false, `the file is larger than the ${largestUpload / 1048576} MiB an upload may be`);
  let j;
  try {
    const r = await fetch('/upload?name=' + encodeURIComponent(file.name), {method: 'POST', body: file,
      headers: {'Content-Type': 'application/octet-stream', 'X-Halvern-Token': token}});
    j = await r.json();
  } catch (e) {
    return show(head, false, document.body.classList.contains('stopped') ? 'the simulator is not running' : String(e));
  }
  if (j.ok) field.value = j.file;
  show(head, j.ok, j.ok ? 'now in the home folder as ' + j.file : j.error);
}
document.querySelectorAll('#controls input[type=file]').forEach(i => i.addEventListener('change', () => {
  const file = i.files[0], field = $(i.dataset.upload);
  i.value = '';  // the same file picked again is sent again
  if (file) enqueue(() => upload(file, field));
}));
document.querySelectorAll('#controls .pick').forEach(l => {
  l.tabIndex = 0;
  l.setAttribute('role', 'button');
  l.addEventListener('keydown', e => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    e.preventDefault();
    l.querySelector('input').click();
  });
});

// ---- What the simulator tells: its run and token, the screen's changes and the state lines.
// While it is stopped the page says so and looks again now and then, without a stream of errors.
let events = null, retry = 1000;
function applyState(s) {
  if (s.frame) { const name = run + '-' + s.frame; if (name !== frame) { frame = name; showFrame(name); } }
  if ('clock' in s) $('now').textContent = s.clock;
  if (s.opened) $('opened').textContent = s.opened.join('  ');
  if (s.messages) $('messages').textContent = s.messages.slice(-5).join('\n');
  if (s.status) document.querySelectorAll('[data-status]').forEach(e => {
    const lines = s.status[e.dataset.status];
    if (lines) e.textContent = lines.join('\n');
  });
  if (s.notices) {
    const list = $('notices');
    list.textContent = '';
    for (const n of s.notices) { const li = document.createElement('li'); li.textContent = n; list.appendChild(li); }
  }
}
function connect() {
  events = new EventSource('/events');
  events.addEventListener('hello', e => {
    const h = JSON.parse(e.data);
    token = h.token;
    run = h.run;
    if (h.height !== height) { height = h.height; img.style.height = height + 'px'; }
    document.body.classList.remove('stopped');
    retry = 1000;
  });
  events.addEventListener('state', e => applyState(JSON.parse(e.data)));
  events.onerror = () => {
    events.close();
    document.body.classList.add('stopped');
    setTimeout(connect, retry);
    retry = Math.min(retry * 2, 5000);
  };
}
connect();
</script></body></html>
)HTML";

// Commands are short lines: a body larger than this is not a command. A file the page uploads into
// the home folder may be as large as the camera takes a picture or a video.
constexpr std::size_t kLargestCommand = 64 * 1024;
constexpr std::size_t kLargestUpload = std::size_t(64) << 20;
constexpr const char* kUploadPath = "/upload";

svc::ServerLimits bodyLimits(std::size_t bytes) {
    svc::ServerLimits l;
    l.maxBodyBytes = bytes;
    l.maxInflatedBytes = bytes;
    return l;
}

// A large upload takes longer than a request's 5 s on a slow link or a busy machine: it is bounded
// by its progress instead, keeping a pace of its least share a window at most a window behind, so
// the largest one keeps the server waiting kLongestUpload at most and a sender that trickles is cut
// off within about a window.
constexpr std::size_t kLeastUploadPerWindow = std::size_t(512) << 10;
constexpr auto kUploadWindow = std::chrono::seconds(2);
constexpr auto kLongestUpload = kUploadWindow * (kLargestUpload / kLeastUploadPerWindow + 1);
static_assert(kLongestUpload <= std::chrono::minutes(5));

// An upload read as empty because its sender gave no length would replace a file with nothing.
svc::ServerLimits serverLimits() {
    svc::ServerLimits l = bodyLimits(kLargestUpload);
    l.lengthRequired = true;
    l.leastBodyBytesPerWindow = kLeastUploadPerWindow;
    l.bodyWindow = kUploadWindow;
    return l;
}

// Why the page may not upload a file under this name into the home folder, or nothing: a name of
// the folder's own, no path, not hidden (nor "." or ".."), that a file system takes.
std::optional<std::string> badUploadName(const std::string& name) {
    const bool plain = !name.empty() && name.size() <= 255 && name[0] != '.' && fnd::text::isValidUtf8(name) &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                           return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                       });
    if (!plain)
        return "the page uploads a file under a plain name of at most 255 bytes (no folder, no leading dot, no control "
               "characters), not \"" + name.substr(0, 80) + "\"";
    // The app removes such a file at launch as one a write it did not finish left behind.
    if (fnd::FileManager::isTemporaryName(name))
        return "\"" + name.substr(0, 80) + "\" is named as a temporary file of the app's own, which the next launch removes";
    return std::nullopt;
}

// A body declared a form is not kept as it came: the server reads a multipart one into its parts
// and a url-encoded one into values (refusing one past 8 KiB with an empty answer), so an upload
// written from what is left would replace a file with nothing.
bool declaredAForm(std::string_view type) {
    for (std::string_view form : {"multipart/form-data", "application/x-www-form-urlencoded"})
        if (type.size() >= form.size() && fnd::text::equalsIgnoringCase(type.substr(0, form.size()), form)) return true;
    return false;
}

std::string dumpJson(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void refuseAsJson(httplib::Response& res, const svc::Refusal& refusal) {
    res.status = refusal.status;
    res.set_content(dumpJson({{"ok", false}, {"error", refusal.message}}), "application/json");
}

// A fresh secret for this run, which only the served page knows.
std::string makeToken() {
    std::random_device device;
    std::uint8_t bytes[16];
    for (auto& b : bytes) b = std::uint8_t(device());
    return fnd::text::hex(bytes, sizeof bytes);
}

// The Host a request names must be this server on a loopback name or an address literal, never a
// host name that some web site controls (DNS rebinding).
bool acceptableHost(const std::string& host, int port) {
    const std::string suffix = ":" + std::to_string(port);
    if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string name = host.substr(0, host.size() - suffix.size());
    if (name == "localhost") return true;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        return name.find_first_not_of("0123456789abcdefABCDEF:.", 1) == name.size() - 1;
    int dots = 0;
    for (char c : name) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= unsigned(a[i] ^ b[i]);
    return diff == 0;
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The banners `notify` taps, by the texts the phone shows in them (the disk's figures left out).
std::string notificationOptions() {
    const std::pair<const char*, std::string> banners[] = {
        {"BackupAddressBook", fnd::localizedString("Your addressbook are not upload, please do it as soon")},
        {"local_over_yujingzhi", fnd::localizedString("桑心昂，本月套餐流量已超过预警流量，稍加控制，让流量不再飞！")},
        {"DiskScanRemainLess",
         fnd::text::replaceAll(fnd::localizedString("Disk capacity remains only %@%@, advise cleaning!"), "%@%@", "\u2026")},
    };
    std::string options;
    for (const auto& [key, text] : banners)
        options += "<option value=\"" + std::string(key) + "\">" + htmlEscaped(text) + "</option>";
    return options;
}

// Whether two renders of the screen are the same picture, pixel for pixel.
bool samePixels(const ui::Image& a, const ui::Image& b) {
    const int w = a.pixelWidth(), h = a.pixelHeight();
    if (w != b.pixelWidth() || h != b.pixelHeight()) return false;
    cairo_surface_flush(a.cairoSurface());
    cairo_surface_flush(b.cairoSurface());
    const unsigned char* p = cairo_image_surface_get_data(a.cairoSurface());
    const unsigned char* q = cairo_image_surface_get_data(b.cairoSurface());
    if (!p || !q) return false;
    const int ps = cairo_image_surface_get_stride(a.cairoSurface()), qs = cairo_image_surface_get_stride(b.cairoSurface());
    for (int y = 0; y < h; ++y)
        if (std::memcmp(p + std::size_t(y) * ps, q + std::size_t(y) * qs, std::size_t(w) * 4) != 0) return false;
    return true;
}

// How often the page's view of the phone is brought up to date while a page is open: often while
// the screen is changing, less often once it has been still for a while. And how long a page's
// event stream may stay silent before a keep-alive line (a closed page is noticed then).
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr auto kIdleTick = std::chrono::milliseconds(300);
constexpr auto kStillAfter = std::chrono::seconds(2);
constexpr auto kKeepAlive = std::chrono::seconds(15);
// How long a signal waits for the command under way to end before the simulator ends without it.
constexpr auto kSignalGrace = std::chrono::seconds(3);

}  // namespace

struct PhoneServer::Impl {
    explicit Impl(Simulator& s)
        : sim(s),
          server(serverLimits(), [this](httplib::Request& req) { return checkSender(req); }, refuseAsJson) {}

    // Every request names this server as its host, and one sent by a page names this server as
    // its origin: other web sites reach neither the commands nor the screen. What the page sends
    // carries this run's token. All before a body is read: only an upload from the page may be
    // larger than a command.
    std::optional<svc::Refusal> checkSender(const httplib::Request& req) const {
        const std::string host = req.get_header_value("Host");
        if (!acceptableHost(host, port)) return svc::Refusal{403, "unknown host " + host.substr(0, 80)};
        if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host)
            return svc::Refusal{403, "requests from other sites are not served"};
        if (req.method == "POST" && !sameSecret(req.get_header_value("X-Halvern-Token"), token))
            return svc::Refusal{403, "the request lacks this run's token (send it from the served page)"};
        const std::string type = req.get_header_value("Content-Type");
        if (req.path == kUploadPath && declaredAForm(type))
            return svc::Refusal{415, "an upload is the file's bytes as they are, not a form (" + type.substr(0, 80) + ")"};
        const std::string length = req.get_header_value("Content-Length");
        if (req.path != kUploadPath && !length.empty() && std::stoull(length) > kLargestCommand)
            return svc::Refusal{413, "the body is larger than " + std::to_string(kLargestCommand) + " bytes"};
        return std::nullopt;
    }

    // The page's upload: the body, as it came, written under its name into the home folder, only
    // ever as a file of its own (atomically, readable by its owner alone), never through a folder
    // or a link of that name. The body goes into a file beside its name as it arrives, at its
    // pace, so what the server holds does not grow with an upload's size or with how many come at
    // once; the file is synced and renamed over the name only once the whole body is in,
    // so an upload refused, cut short, too slow or failing on a full disk leaves a file of that
    // name as it was. A body refused once its head is in is still read to its end, so that the
    // sender gets the reason rather than a connection closed while it sends.
    svc::Refusal upload(httplib::Request& req, const httplib::ContentReader& reader, std::string& name) const {
        std::optional<svc::Refusal> refusal;
        std::optional<fnd::PendingFile> file;
        svc::BodyDecoder decoder(req, bodyLimits(kLargestUpload),
                                 [&](const char* bytes, std::size_t size) { return file->write(bytes, size); });
        name = req.get_param_value("name");
        const std::string path = home + "/" + name;
        struct stat st;
        if (decoder.refusal())
            refusal = *decoder.refusal();
        else if (auto why = badUploadName(name))
            refusal = svc::Refusal{400, *why};
        else if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            refusal = svc::Refusal{409, name + " in the home folder is a folder or a link, which an upload does not replace"};
        else if (file.emplace(path, fnd::kOwnerOnlyFileMode); !file->isOpen())
            refusal = svc::Refusal{500, "cannot write " + name + " into the home folder " + home};
        // Past a refusal (and a failed write or a refused encoding) the rest is read and dropped.
        const bool whole = reader([&](const char* bytes, std::size_t size) {
            if (!refusal && !decoder.refusal() && !file->failed()) decoder.feed(bytes, size);
            return true;
        });
        // Cut short or too slow: the answer says why (GuardedServer's own refusal of the stream).
        if (!whole) return {400, "the body did not arrive whole"};
        if (refusal) return *refusal;
        if (auto bad = decoder.finish()) return *bad;
        if (!file->commit()) return {500, "cannot write " + name + " into the home folder " + home};
        return {200, {}};
    }

    Simulator& sim;
    std::atomic<int> port{0};
    svc::GuardedServer server;
    std::thread thread;
    std::thread watcher;
    std::string token = makeToken();
    std::string home;  // the simulator's home folder, where uploads land
    // Names this run's screen pictures, so that a page that outlives a restart asks for new ones.
    std::string run = makeToken().substr(0, 12);
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};

    // ---- What open pages are told, under `lock`: the screen picture's number and the state lines,
    // `seq` counting their changes.
    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t seq = 0;
    std::uint64_t frame = 0;
    std::shared_ptr<ui::Image> picture;  // the screen as last rendered; never changed once made
    ui::Image::Bytes png;                // its PNG, made when first asked for
    std::uint64_t pngFrame = 0;
    nlohmann::json state = nlohmann::json::object();
    std::atomic<int> pages{0};           // open event streams

    // ---- The main thread's bookkeeping of what may have changed since the last look.
    std::atomic<bool> tickPending{false};
    bool commandRan = true;
    std::uint64_t tasksSeen = 0;
    std::int64_t minuteSeen = -1;
    std::chrono::steady_clock::time_point linesAt{};
    std::atomic<std::chrono::steady_clock::rep> changedAt{0};  // when a picture last differed

    // Runs `task` on the main run loop and waits for it.
    template <class F>
    void onMain(F task) {
        fnd::performOnMainThread(task, true);
    }

    void publish() {
        ++seq;
        changed.notify_all();
    }

    // Main thread: renders the screen and keeps the picture when it differs from the last one.
    void renderFrame() {
        auto image = ui::renderScreen(2);  // twice the points, as the phone's own screen
        if (!image) return;
        std::lock_guard g(lock);
        if (picture && samePixels(*image, *picture)) return;
        picture = std::move(image);
        changedAt = std::chrono::steady_clock::now().time_since_epoch().count();
        state["frame"] = ++frame;
        publish();
    }

    // Main thread: the lines the page shows beside the phone, told when they changed.
    void refreshLines() {
        nlohmann::json lines = nlohmann::json::object();
        lines["clock"] = Simulator::clockText();
        lines["opened"] = nlohmann::json::array();
        for (auto& url : ui::Application::sharedApplication().openedURLs()) lines["opened"].push_back(url);
        lines["messages"] = sim.textMessages();
        lines["notices"] = sim.notices();
        lines["status"] = nlohmann::json::object();
        for (const sim::Feature* f : sim::features())
            if (f->status) lines["status"][f->name] = f->status(sim);
        std::lock_guard g(lock);
        bool differs = false;
        for (auto& [key, value] : lines.items())
            if (!state.contains(key) || state[key] != value) state[key] = value, differs = true;
        if (differs) publish();
    }

    // Main thread, while a page is open and after every command: looks at the screen again only
    // when something may have changed it (work the main loop did, a command, an animation, the
    // status bar's minute), so an idle phone costs a glance at a counter.
    void tick(bool force = false) {
        tickPending = false;
        const std::uint64_t tasks = fnd::detail::mainLoopTasksRun();
        const std::int64_t minute = std::int64_t(std::floor(fnd::Clock::now().secondsSinceReference / 60));
        // This tick is one task the loop ran; any other may have changed the screen.
        const bool worked = tasks > tasksSeen + 1;
        tasksSeen = tasks;
        if (force || commandRan || worked || minute != minuteSeen || !ui::screenIsSettled()) renderFrame();
        commandRan = false;
        minuteSeen = minute;
        const auto now = std::chrono::steady_clock::now();
        if (force || now - linesAt >= std::chrono::seconds(1)) {
            linesAt = now;
            refreshLines();
        }
    }

    // The page's stream of events: this run's token and screen height first, then the state
    // whenever it changed.
    bool nextEvent(std::uint64_t& sent, bool& greeted, httplib::DataSink& sink) {
        std::string event;
        if (!greeted) {
            greeted = true;
            nlohmann::json hello = {{"token", token},
                                    {"run", run},
                                    {"height", int(ui::Screen::mainScreen().bounds().size.height)}};
            event = "event: hello\ndata: " + dumpJson(hello) + "\n\n";
        } else {
            std::unique_lock lk(lock);
            changed.wait_for(lk, kKeepAlive, [&] { return stopping || seq != sent; });
            if (stopping) return false;
            if (seq == sent) {
                event = ": still here\n\n";
            } else {
                sent = seq;
                event = "event: state\ndata: " + dumpJson(state) + "\n\n";
            }
        }
        return sink.write(event.data(), event.size());
    }
};

PhoneServer::PhoneServer(Simulator& simulator) : d(std::make_unique<Impl>(simulator)) {}

PhoneServer::~PhoneServer() { stop(); }

int PhoneServer::port() const { return d->port; }

bool PhoneServer::start(const std::string& address, int port) {
    auto* impl = d.get();
    int height = int(ui::Screen::mainScreen().bounds().size.height);
    std::string page = kPage;
    for (auto pos = page.find("%HEIGHT%"); pos != std::string::npos; pos = page.find("%HEIGHT%", pos))
        page.replace(pos, 8, std::to_string(height));
    page = fnd::text::replaceAll(page, "%TOKEN%", d->token);
    page = fnd::text::replaceAll(page, "%LARGEST_UPLOAD%", std::to_string(kLargestUpload));
    d->home = d->sim.homePath();
    page = fnd::text::replaceAll(page, "%NOTIFICATIONS%", notificationOptions());
    std::string controls;
    for (const sim::Feature* f : sim::features()) controls += f->pageControls;
    page = fnd::text::replaceAll(page, "%FEATURES%", controls);

    d->server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what += std::string(": ") + e.what();
        } catch (...) {
        }
        refuseAsJson(res, {500, what});
    });

    d->server.Get("/", [page](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(page, "text/html; charset=utf-8");
    });
    // The page's icon is the app's own, from the bundle's artwork.
    std::string icon;
    if (auto image = ui::Image::imageNamedIfExists("icon.png")) {
        const auto png = image->pngData();
        icon.assign(png.begin(), png.end());
    }
    d->server.Get(R"(/favicon\.(png|ico))", [icon](const httplib::Request&, httplib::Response& res) {
        if (icon.empty()) return refuseAsJson(res, {404, "the bundle has no icon.png"});
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(icon, "image/png");
    });
    // The screen as last rendered; with no page open to keep it up to date, rendered now. A
    // browser that has this picture already is told so (304).
    d->server.Get("/screen.png", [impl](const httplib::Request& req, httplib::Response& res) {
        bool rendered;
        {
            std::lock_guard g(impl->lock);
            rendered = impl->picture != nullptr;
        }
        if (impl->pages == 0 || !rendered) impl->onMain([impl] { impl->renderFrame(); });
        std::shared_ptr<ui::Image> picture;
        std::uint64_t frame = 0;
        {
            std::lock_guard g(impl->lock);
            picture = impl->picture;
            frame = impl->frame;
        }
        const std::string tag = "\"" + impl->run + "-" + std::to_string(frame) + "\"";
        res.set_header("Cache-Control", "no-cache");
        res.set_header("ETag", tag);
        if (req.get_header_value("If-None-Match") == tag) {
            res.status = 304;
            return;
        }
        ui::Image::Bytes png;
        {
            std::lock_guard g(impl->lock);
            if (impl->pngFrame == frame) png = impl->png;
        }
        if (png.empty() && picture) {
            png = picture->pngData();
            std::lock_guard g(impl->lock);
            if (impl->frame == frame) impl->png = png, impl->pngFrame = frame;
        }
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    d->server.Get("/events", [impl](const httplib::Request&, httplib::Response& res) {
        ++impl->pages;
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [impl, sent = std::uint64_t(0), greeted = false](std::size_t, httplib::DataSink& sink) mutable {
                return impl->nextEvent(sent, greeted, sink);
            },
            [impl](bool) { --impl->pages; });
    });
    d->server.Post("/cmd", [impl](const httplib::Request& constReq, httplib::Response& res) {
        auto& req = const_cast<httplib::Request&>(constReq);  // httplib's own, local to the connection
        if (!fnd::text::hasPrefix(req.get_header_value("Content-Type"), "text/plain"))
            return refuseAsJson(res, {415, "a command is sent as text/plain"});
        if (auto refusal = svc::ServerGuard::decodeBody(req, bodyLimits(kLargestCommand))) return refuseAsJson(res, *refusal);
        if (!fnd::text::isValidUtf8(req.body)) return refuseAsJson(res, {400, "the command is not UTF-8 text"});
        nlohmann::json j;
        impl->onMain([&] {
            bool ok = impl->sim.execute(req.body, Simulator::Source::Page);
            j["ok"] = ok;
            if (!ok) j["error"] = impl->sim.error();
            if (!impl->sim.output().empty()) j["output"] = impl->sim.output();
            if (impl->sim.quitRequested()) impl->running = false;
            impl->commandRan = true;
            if (impl->pages > 0) {
                impl->tick(true);
                std::lock_guard g(impl->lock);
                j["frame"] = impl->run + "-" + std::to_string(impl->frame);
            }
        });
        res.set_content(dumpJson(j), "application/json");
    });
    d->server.Post(kUploadPath, [impl](const httplib::Request& constReq, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        auto& req = const_cast<httplib::Request&>(constReq);  // httplib's own, local to the connection
        std::string name;
        const svc::Refusal answer = impl->upload(req, reader, name);
        if (answer.status != 200) return refuseAsJson(res, answer);
        res.set_content(dumpJson({{"ok", true}, {"file", name}}), "application/json");
    });
    d->server.Get("/find", [impl](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j;
        std::string text = req.get_param_value("text");
        impl->onMain([&] {
            double x, y, w, h;
            j["found"] = impl->sim.frameOfText(text, x, y, w, h);
            if (j["found"]) j["frame"] = {x, y, w, h};
        });
        res.set_content(dumpJson(j), "application/json");
    });
    d->server.Get("/clock", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j;
        impl->onMain([&] { j["clock"] = Simulator::clockText(); });
        res.set_header("Cache-Control", "no-store");
        res.set_content(j.dump(), "application/json");
    });
    d->server.Get("/opened", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        impl->onMain([&] {
            for (auto& url : ui::Application::sharedApplication().openedURLs()) j.push_back(url);
        });
        res.set_content(j.dump(), "application/json");
    });
    d->server.Get("/messages", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        for (auto& m : impl->sim.textMessages()) j.push_back(m);
        res.set_header("Cache-Control", "no-store");
        res.set_content(dumpJson(j), "application/json");
    });
    d->server.Get(R"(/status/([A-Za-z0-9_-]+))", [impl](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        const std::string name = req.matches[1];
        impl->onMain([&] {
            for (const sim::Feature* f : sim::features())
                if (f->name == name && f->status)
                    for (auto& line : f->status(impl->sim)) j.push_back(line);
        });
        res.set_header("Cache-Control", "no-store");
        res.set_content(dumpJson(j), "application/json");
    });
    d->server.Get("/texts", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        impl->onMain([&] {
            for (auto& t : impl->sim.driver().visibleTexts()) j.push_back(t);
        });
        res.set_content(dumpJson(j), "application/json");
    });

    if (port == 0) {
        d->port = d->server.bind_to_any_port(address);
        if (d->port <= 0) return false;
    } else {
        if (!d->server.bind_to_port(address, port)) return false;
        d->port = port;
    }
    d->running = true;
    d->thread = std::thread([impl] {
        impl->server.listen_after_bind();
        impl->finished = true;
    });
    return true;
}

void PhoneServer::runMainLoop() {
    auto* impl = d.get();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Brings open pages up to date on the main loop, whatever it is running (a command's wait
    // included), and ends the main loop at a signal: at once when it is between commands, or
    // when the command under way gives way; a command that does not within a few seconds is
    // left unfinished.
    d->watcher = std::thread([impl] {
        std::optional<std::chrono::steady_clock::time_point> signalled;
        while (impl->running) {
            const auto still = std::chrono::steady_clock::now() -
                               std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(impl->changedAt.load()));
            std::this_thread::sleep_for(still > kStillAfter && !interrupted ? kIdleTick : kTick);
            if (interrupted && !signalled) {
                signalled = std::chrono::steady_clock::now();
                fnd::RunLoop::main().stop();
            }
            if (signalled && std::chrono::steady_clock::now() - *signalled > kSignalGrace) {
                std::fputs("halvern-sim: ended by a signal while a command was running\n", stderr);
                std::_Exit(1);
            }
            if (impl->pages > 0 && !impl->tickPending.exchange(true))
                fnd::RunLoop::main().post([impl] { impl->tick(); });
        }
    });
    while (d->running && !interrupted) fnd::RunLoop::main().runFor(0.02);
}

void PhoneServer::stop() {
    d->running = false;
    if (d->watcher.joinable()) d->watcher.join();
    {
        std::lock_guard g(d->lock);
        d->stopping = true;
    }
    d->changed.notify_all();
    d->server.stop();
    if (d->thread.joinable()) {
        // A request may be waiting for the main loop: keep it turning until the server thread ends.
        while (!d->finished) fnd::RunLoop::main().runFor(0.01);
        d->thread.join();
    }
    // A look at the screen posted before the watcher ended.
    fnd::RunLoop::main().runUntilIdle();
}
