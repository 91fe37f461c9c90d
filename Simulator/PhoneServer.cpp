#include "PhoneServer.h"

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <nlohmann/json.hpp>
#include <thread>

#include "Foundation/RunLoop.h"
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
body { margin: 0; font: 13px sans-serif; background: #222; color: #ddd; }
#screen { position: absolute; left: 0; top: 0; width: 320px; height: %HEIGHT%px; cursor: pointer;
          user-select: none; -webkit-user-drag: none; }
#side { position: absolute; left: 340px; top: 0; width: 300px; }
#side div { margin: 6px 0; }
input { width: 110px; } #status { color: #f88; min-height: 1em; }
</style></head>
<body>
<img id="screen" src="/screen.png" draggable="false" alt="phone screen">
<div id="side">
 <div><input id="number" value="13800138000"> <button data-cmd="call">Incoming call</button>
      <button data-line="hangup">Hang up</button></div>
 <div><button data-line="shake">Shake</button> <button data-line="background">Background</button>
      <button data-line="foreground">Foreground</button></div>
 <div>Battery <input id="level" value="50" style="width:40px">
      <select id="charge"><option>charging</option><option>unplugged</option><option>full</option></select>
      <button data-cmd="battery">Set</button></div>
 <div>Location <input id="lat" value="31.2304" style="width:70px"> <input id="lon" value="121.4737" style="width:70px">
      <button data-cmd="location">Set</button></div>
 <div>Notification <select id="key"><option>BackupAddressBook</option><option>local_over_yujingzhi</option>
      <option>DiskScanRemainLess</option></select> <button data-cmd="notify">Tap</button></div>
 <div>SIM <button data-line="sim telecom">Telecom</button> <button data-line="sim mobile">Mobile</button>
      <button data-line="sim none">None</button> Signal <button data-line="signal on">On</button>
      <button data-line="signal off">Off</button> <button data-line="signal airplane">Airplane</button><br>
      Carrier answers <button data-line="carrier ok">OK</button> <button data-line="carrier error">Error</button><br>
      Opened <span id="opened"></span></div>
 <div>Command <input id="line" style="width:180px"> <button data-cmd="line">Run</button></div>
 <div id="status"></div>
</div>
<script>
const img = document.getElementById('screen');
const statusBox = document.getElementById('status');
let loading = false, dirty = false, down = null;
function refresh() {
  if (loading) { dirty = true; return; }
  loading = true;
  const next = new Image();
  next.onload = next.onerror = () => { if (next.complete && next.naturalWidth) img.src = next.src;
    loading = false; if (dirty) { dirty = false; refresh(); } };
  next.src = '/screen.png?t=' + Date.now();
}
async function run(line) {
  const r = await fetch('/cmd', {method: 'POST', body: line});
  const j = await r.json();
  statusBox.textContent = j.ok ? '' : j.error;
  refresh();
}
function point(e) {
  const r = img.getBoundingClientRect();
  return [Math.round((e.clientX - r.left) * 320 / r.width), Math.round((e.clientY - r.top) * %HEIGHT% / r.height)];
}
img.addEventListener('mousedown', e => { e.preventDefault(); down = point(e); });
img.addEventListener('mouseup', e => {
  if (!down) return;
  const up = point(e), d = Math.hypot(up[0] - down[0], up[1] - down[1]);
  run(d < 8 ? `tap ${down[0]} ${down[1]}` : `swipe ${down[0]} ${down[1]} ${up[0]} ${up[1]}`);
  down = null;
});
const v = id => document.getElementById(id).value;
const lines = { call: () => 'call ' + v('number'), battery: () => `battery ${v('level')} ${v('charge')}`,
  location: () => `location ${v('lat')} ${v('lon')}`, notify: () => 'notify ' + v('key'), line: () => v('line') };
document.querySelectorAll('button').forEach(b => b.addEventListener('click', () =>
  run(b.dataset.line || lines[b.dataset.cmd]())));
setInterval(refresh, 500);
</script>
<script>
setInterval(async () => { const r = await fetch('/opened');
  document.getElementById('opened').textContent = (await r.json()).join('  '); }, 1000);
</script></body></html>
)HTML";

}  // namespace

struct PhoneServer::Impl {
    explicit Impl(Simulator& s) : sim(s) {}
    Simulator& sim;
    httplib::Server server;
    std::thread thread;
    int port = 0;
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

    d->server.Get("/", [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    d->server.Get("/screen.png", [impl](const httplib::Request&, httplib::Response& res) {
        ui::Image::Bytes png;
        impl->onMain([&] {
            if (auto image = ui::renderScreen(1)) png = image->pngData();
        });
        res.set_header("Cache-Control", "no-store");
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    d->server.Post("/cmd", [impl](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j;
        impl->onMain([&] {
            bool ok = impl->sim.execute(req.body);
            j["ok"] = ok;
            if (!ok) j["error"] = impl->sim.error();
            if (impl->sim.quitRequested()) impl->running = false;
        });
        res.set_content(j.dump(), "application/json");
    });
    d->server.Get("/find", [impl](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j;
        std::string text = req.get_param_value("text");
        impl->onMain([&] {
            double x, y, w, h;
            j["found"] = impl->sim.frameOfText(text, x, y, w, h);
            if (j["found"]) j["frame"] = {x, y, w, h};
        });
        res.set_content(j.dump(), "application/json");
    });
    d->server.Get("/opened", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        impl->onMain([&] {
            for (auto& url : ui::Application::sharedApplication().openedURLs()) j.push_back(url);
        });
        res.set_content(j.dump(), "application/json");
    });
    d->server.Get("/texts", [impl](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::array();
        impl->onMain([&] {
            for (auto& t : impl->sim.driver().visibleTexts()) j.push_back(t);
        });
        res.set_content(j.dump(), "application/json");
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
