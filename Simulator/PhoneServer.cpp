#include "PhoneServer.h"

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "Kit/GuardedServer.h"
#include "Feature.h"
#include "Simulator.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"

namespace {

std::atomic<bool> interrupted{false};
void onSignal(int) { interrupted = true; }

const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Halvern simulator</title>
<style>
body { margin: 0; font: 13px sans-serif; background: #1d2227; color: #d8dee3; display: flex; gap: 32px;
       padding: 24px; align-items: flex-start; }
/* The phone: a dark body with a speaker slot above the screen and a home button below. */
#phone { position: relative; width: 320px; padding: 72px 18px 84px; border-radius: 46px; flex: none;
         background: linear-gradient(160deg, #3a4047, #15181b); box-shadow: 0 10px 30px #000a, inset 0 0 0 2px #50575e; }
#phone::before { content: ""; position: absolute; left: 50%; top: 34px; width: 64px; height: 6px; margin-left: -32px;
                 border-radius: 3px; background: #0b0d0f; }
#phone::after { content: ""; position: absolute; left: 50%; bottom: 20px; width: 46px; height: 46px; margin-left: -25px;
                border-radius: 50%; border: 2px solid #5a6168; background: #15181b; }
#screen { display: block; width: 320px; height: %HEIGHT%px; cursor: pointer; user-select: none;
          -webkit-user-drag: none; background: #000; box-shadow: 0 0 0 2px #0b0d0f; }
#side { width: 340px; display: flex; flex-direction: column; gap: 12px; }
fieldset { border: 1px solid #3a4249; border-radius: 8px; padding: 8px 12px 10px; margin: 0; background: #252b31; }
legend { color: #8fd16d; padding: 0 4px; font-weight: bold; }
fieldset div { margin: 5px 0; display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
input, select, button { font: inherit; background: #1b2025; color: #e6ebef; border: 1px solid #46505a;
                        border-radius: 4px; padding: 3px 6px; }
button { background: #37702a; border-color: #4b8f3a; cursor: pointer; }
button:hover { background: #428a31; }
input { width: 110px; }
#last { font-family: monospace; white-space: pre-wrap; word-break: break-word; }
#last .ok { color: #8fd16d; } #last .fail { color: #ff8f80; }
</style></head>
<body>
<div id="phone"><img id="screen" src="/screen.png" draggable="false" alt="phone screen"></div>
<div id="side">
 <fieldset><legend>Calls</legend>
  <div><input id="number" value="13800138000"> <button data-cmd="call">Incoming call</button>
       <button data-line="hangup">Hang up</button></div></fieldset>
 <fieldset><legend>Device</legend>
  <div><button data-line="shake">Shake</button> <button data-line="background">Background</button>
       <button data-line="foreground">Foreground</button></div>
  <div>Battery <input id="level" value="50" style="width:40px">
       <select id="charge"><option>charging</option><option>unplugged</option><option>full</option></select>
       <button data-cmd="battery">Set</button></div>
  <div>Traffic <select id="net"><option>wifi</option><option>mobile</option></select>
       in <input id="rx" value="1048576" style="width:70px"> out <input id="tx" value="65536" style="width:60px">
       <button data-cmd="traffic">Add</button> <button data-line="reboot">Reboot</button></div></fieldset>
 <fieldset><legend>Microphone</legend>
  <div>Hears <input id="hz" value="440" style="width:50px"> Hz <button data-cmd="tone">Tone</button>
       <button data-line="mic silence">Silence</button> <button data-line="mic off">No microphone</button></div>
  <div><input id="wav" placeholder="/path/to/voice.wav" style="width:150px"> <button data-cmd="mic">Play in</button></div>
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
  <div><input id="lat" value="31.2304" style="width:70px"> <input id="lon" value="121.4737" style="width:70px">
       <button data-cmd="location">Move here</button></div>
  <div>Location services <button data-line="locationservices on">On</button> <button data-line="locationservices off">Off</button></div>
  <div>App's permission <button data-line="grant location">Grant</button> <button data-line="revoke location">Revoke</button></div></fieldset>
 <fieldset><legend>Notifications</legend>
  <div><select id="key"><option>BackupAddressBook</option><option>local_over_yujingzhi</option>
       <option>DiskScanRemainLess</option></select> <button data-cmd="notify">Tap</button></div></fieldset>
 <fieldset><legend>Time</legend>
  <div id="time"><span id="now"></span> <button data-line="clock">Show</button></div>
  <div><input id="when" placeholder="2014-03-09T08:00:00" style="width:150px"> <button data-cmd="clockset">Set clock</button></div>
  <div><input id="zone" placeholder="Europe/Berlin" style="width:150px"> <button data-cmd="timezone">Set zone</button></div></fieldset>
 <fieldset><legend>Typing</legend>
  <div><input id="typed" placeholder="text" style="width:150px"> <button data-cmd="type">Type</button></div>
  <div><input id="copied" placeholder="text" style="width:150px"> <button data-cmd="pasteboard">Copy in another app</button></div>
  <div>Hold a click half a second for a long press.</div></fieldset>
%FEATURES%
 <fieldset><legend>Script command</legend>
  <div><input id="line" style="width:220px"> <button data-cmd="line">Run</button></div></fieldset>
 <fieldset><legend>Last command</legend><div id="last">none yet</div></fieldset>
</div>
<script>
const img = document.getElementById('screen');
const last = document.getElementById('last');
let loading = false, dirty = false, down = null, downAt = 0;
function refresh() {
  if (loading) { dirty = true; return; }
  loading = true;
  const next = new Image();
  next.onload = next.onerror = () => { if (next.complete && next.naturalWidth) img.src = next.src;
    loading = false; if (dirty) { dirty = false; refresh(); } };
  next.src = '/screen.png?t=' + Date.now();
}
function show(line, ok, text) {
  last.textContent = '';
  const head = document.createElement('span');
  head.className = ok ? 'ok' : 'fail';
  head.textContent = (ok ? '\u2713 ' : '\u2717 ') + line;
  last.appendChild(head);
  if (text) last.appendChild(document.createTextNode('\n' + text));
}
const token = '%TOKEN%';
async function run(line) {
  try {
    const r = await fetch('/cmd', {method: 'POST', body: line,
      headers: {'Content-Type': 'text/plain; charset=utf-8', 'X-Halvern-Token': token}});
    const j = await r.json();
    show(line, j.ok, j.ok ? '' : j.error);
  } catch (e) { show(line, false, String(e)); }
  refresh();
}
function point(e) {
  const r = img.getBoundingClientRect();
  return [Math.round((e.clientX - r.left) * 320 / r.width), Math.round((e.clientY - r.top) * %HEIGHT% / r.height)];
}
img.addEventListener('mousedown', e => { e.preventDefault(); down = point(e); downAt = Date.now(); });
img.addEventListener('mouseup', e => {
  if (!down) return;
  const up = point(e), d = Math.hypot(up[0] - down[0], up[1] - down[1]);
  const still = d < 8 ? (Date.now() - downAt >= 500 ? 'longpress' : 'tap') : null;
  run(still ? `${still} ${down[0]} ${down[1]}` : `swipe ${down[0]} ${down[1]} ${up[0]} ${up[1]}`);
  down = null;
});
const v = id => document.getElementById(id).value;
// A script word in double quotes (backslash and quote escaped).
const quoted = t => '"' + t.replace(/[\\"]/g, c => '\\' + c) + '"';
const lines = { call: () => 'call ' + v('number'), battery: () => `battery ${v('level')} ${v('charge')}`,
  location: () => `location ${v('lat')} ${v('lon')}`, traffic: () => `traffic ${v('net')} ${v('rx')} ${v('tx')}`,
  notify: () => 'notify ' + v('key'), line: () => v('line'),
  tone: () => 'mic tone ' + v('hz'), mic: () => 'mic ' + quoted(v('wav')),
  type: () => 'type ' + quoted(v('typed')), pasteboard: () => 'pasteboard ' + quoted(v('copied')),
  clockset: () => `clock set "${v('when')}"`, timezone: () => 'timezone ' + v('zone') };
// A feature's button: its template with {id} replaced by that input's value, {"id"} by it quoted.
const filled = t => t.replace(/\{("?)([A-Za-z0-9_-]+)\1\}/g, (m, q, id) => q ? quoted(v(id)) : v(id));
document.querySelectorAll('button').forEach(b => b.addEventListener('click', () =>
  run(b.dataset.line || (b.dataset.template ? filled(b.dataset.template) : lines[b.dataset.cmd]()))));
setInterval(refresh, 500);
async function showTime() {
  const r = await fetch('/clock');
  if (r.ok) document.getElementById('now').textContent = (await r.json()).clock;
}
document.getElementById('time').addEventListener('click', () => setTimeout(showTime, 300));
setInterval(showTime, 1000);
showTime();
setInterval(async () => { const r = await fetch('/opened');
  document.getElementById('opened').textContent = (await r.json()).join('  '); }, 1000);
setInterval(async () => { const r = await fetch('/messages');
  document.getElementById('messages').textContent = (await r.json()).slice(-5).join('\n'); }, 1000);
// A feature's lines (the microblog's posts ...) in its element with data-status.
document.querySelectorAll('[data-status]').forEach(e => setInterval(async () => {
  const r = await fetch('/status/' + e.dataset.status);
  if (r.ok) e.textContent = (await r.json()).join('\n'); }, 1000));
</script></body></html>
)HTML";

// Commands are short lines: a body larger than this is not a command.
svc::ServerLimits pageLimits() {
    svc::ServerLimits l;
    l.maxBodyBytes = 64 * 1024;
    l.maxInflatedBytes = 64 * 1024;
    return l;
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

}  // namespace

struct PhoneServer::Impl {
    explicit Impl(Simulator& s)
        : sim(s), server(pageLimits(), [this](httplib::Request& req) { return checkSender(req); }, refuseAsJson) {}

    // Every request names this server as its host, and one sent by a page names this server as
    // its origin: other web sites reach neither the commands nor the screen.
    std::optional<svc::Refusal> checkSender(const httplib::Request& req) const {
        const std::string host = req.get_header_value("Host");
        if (!acceptableHost(host, port)) return svc::Refusal{403, "unknown host " + host.substr(0, 80)};
        if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host)
            return svc::Refusal{403, "requests from other sites are not served"};
        return std::nullopt;
    }

    Simulator& sim;
    std::atomic<int> port{0};
    svc::GuardedServer server;
    std::thread thread;
    std::string token = makeToken();
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};

    // Runs `task` on the main run loop and waits for it.
    template <class F>
    void onMain(F task) {
        fnd::performOnMainThread(task, true);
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
        res.set_content(page, "text/html; charset=utf-8");
    });
    d->server.Get("/screen.png", [impl](const httplib::Request&, httplib::Response& res) {
        ui::Image::Bytes png;
        impl->onMain([&] {
            // Twice the points, as the phone's own screen: text stays crisp in the page.
            if (auto image = ui::renderScreen(2)) png = image->pngData();
        });
        res.set_header("Cache-Control", "no-store");
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    d->server.Post("/cmd", [impl](const httplib::Request& constReq, httplib::Response& res) {
        auto& req = const_cast<httplib::Request&>(constReq);  // httplib's own, local to the connection
        if (!sameSecret(req.get_header_value("X-Halvern-Token"), impl->token))
            return refuseAsJson(res, {403, "the command lacks this run's token (run it from the served page)"});
        if (!fnd::text::hasPrefix(req.get_header_value("Content-Type"), "text/plain"))
            return refuseAsJson(res, {415, "a command is sent as text/plain"});
        if (auto refusal = svc::ServerGuard::decodeBody(req, pageLimits())) return refuseAsJson(res, *refusal);
        if (!fnd::text::isValidUtf8(req.body)) return refuseAsJson(res, {400, "the command is not UTF-8 text"});
        nlohmann::json j;
        impl->onMain([&] {
            bool ok = impl->sim.execute(req.body, Simulator::Source::Page);
            j["ok"] = ok;
            if (!ok) j["error"] = impl->sim.error();
            if (impl->sim.quitRequested()) impl->running = false;
        });
        res.set_content(dumpJson(j), "application/json");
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
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (d->running && !interrupted) fnd::RunLoop::main().runFor(0.02);
}

void PhoneServer::stop() {
    d->running = false;
    d->server.stop();
    if (!d->thread.joinable()) return;
    // A request may be waiting for the main loop: keep it turning until the server thread ends.
    while (!d->finished) fnd::RunLoop::main().runFor(0.01);
    d->thread.join();
}
