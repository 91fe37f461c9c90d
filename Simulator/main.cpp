// halvern-sim: the device simulator. Without --script it serves the phone's screen as a web page
// on the real clock; with --script it runs a script on the virtual clock and exits.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "PhoneServer.h"
#include "Simulator.h"

namespace {

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: halvern-sim [--home DIR] [--script FILE|-] [options]\n"
                 "\n"
                 "Without --script the phone's screen is served as a web page (real clock).\n"
                 "With --script the commands of FILE (or standard input for -) run on the virtual clock.\n"
                 "\n"
                 "options:\n"
                 "  --home DIR          the app's sandbox folder (default: ~/halvern-home)\n"
                 "  --script FILE|-     run a script and exit: status 0 when every command succeeded\n"
                 "  --screen 480|568    the phone's screen height in points (default 480)\n"
                 "  --serve ADDR:PORT   where the page is served (default 127.0.0.1:0, a free port)\n"
                 "  --clock real|virtual\n"
                 "  --start TIME        the virtual clock's first moment, ISO 8601 (2014-03-09T08:00:00,\n"
                 "                      local to --tz unless it ends in Z or +HH:MM); not with the real clock\n"
                 "  --tz ZONE           the device's time zone, an IANA name (default: the machine's zone)\n"
                 "  --locale NAME       the phone's region format, such as zh_CN (the default) or en_US:\n"
                 "                      the dates the app writes by style follow it, and the phone's\n"
                 "                      own texts (switches, keyboard, system screens) read in its language\n"
                 "  --counters real|sim the machine's interface counters and boot time, or the simulated\n"
                 "                      device's (wl0, ww0, kept in the home folder; the default)\n"
                 "  --battery real|sim  the machine's battery (the first of /sys/class/power_supply) or the\n"
                 "                      simulated device's (set with `battery`, kept in the home folder; the default)\n"
                 "  --check             after every command, check the screen as `check` does: no picture\n"
                 "                      drawn as a placeholder, no key without a text, no text cut, covered\n"
                 "                      or under its contrast\n"
                 "  --services none     start no loopback services\n"
                 "  --server NAME=URL   point one of the app's server addresses at URL; names:\n");
    for (auto& n : Simulator::serverNames())
        std::fprintf(out, "                        %-11s %s\n", n.name.c_str(), n.what.c_str());
    std::fprintf(out,
                 "\nscript commands (one a line, # comments):\n"
                 "  tap X Y | tap \"text\" | longpress X Y | longpress \"text\" | type \"text\"\n"
                 "  swipe X1 Y1 X2 Y2 | back | alert \"button\" | pasteboard \"text\"\n"
                 "  wait SECONDS | background | foreground | shake | call NUMBER | hangup\n"
                 "  mic FILE.wav|tone HZ|silence|off | interrupt begin|end\n"
                 "  battery LEVEL charging|unplugged|full    (simulated battery only)\n"
                 "  location LAT LON | locationservices on|off\n"
                 "  notify KEY | openurl URL\n"
                 "  grant|revoke contacts|calendar|photos|location|camera | contact \"NAME\" NUMBER...\n"
                 "  clock | clock set TIME | timezone ZONE\n"
                 "  traffic wifi|mobile IN OUT | reboot    (simulated counters only)\n"
                 "  sim telecom|mobile|none | signal on|off|airplane | carrier ok|error | opened \"URL\"\n"
                 "  network none|wifi|mobile|auto\n"
                 "  tree | texts | shot FILE.png | check | expect \"text\" | expectnot \"text\" | quit\n");
    for (const sim::Feature* f : sim::features())
        for (auto& c : f->commands) std::fprintf(out, "  %s\n", c.usage.c_str());
    std::fprintf(out,
                 "\nenvironment:\n"
                 "  HALVERN_READ_FAULT=first:FILE|every:FILE\n"
                 "                      a failing disk: the first read of FILE (a path under the home\n"
                 "                      folder), or every one, fails with an I/O error\n");
    if (!Simulator::testScreenNames().empty()) {
        std::fprintf(out, "\ntest screens (--test-screen NAME):");
        for (auto& n : Simulator::testScreenNames()) std::fprintf(out, " %s", n.c_str());
        std::fprintf(out, "\n");
    }
}

// Runs the script; a failing command ends it with its line and reason (an interactive session
// reports the failure and goes on).
int runScript(Simulator& sim, std::istream& in, const std::string& name, bool interactive) {
    std::string line;
    int number = 0;
    int status = 0;
    while (true) {
        if (interactive) std::fputs("halvern> ", stdout), std::fflush(stdout);
        if (!std::getline(in, line)) break;
        ++number;
        if (!sim.execute(line)) {
            std::fprintf(stderr, "%s:%d: %s: %s\n", name.c_str(), number, line.c_str(), sim.error().c_str());
            if (!interactive) return 1;
            status = 1;
        }
        if (sim.quitRequested()) break;
    }
    return interactive ? status : 0;
}

// HALVERN_READ_FAULT's "first:FILE" or "every:FILE", FILE under the home folder; false when it is
// neither or names no file.
bool armReadFault(const std::string& fault, std::string& why) {
    const auto colon = fault.find(':');
    const std::string mode = fault.substr(0, colon);
    if (colon == std::string::npos || (mode != "first" && mode != "every") || colon + 1 == fault.size()) {
        why = "HALVERN_READ_FAULT takes first:FILE or every:FILE";
        return false;
    }
    const std::string file = fnd::path::join(fnd::Sandbox::root(), fault.substr(colon + 1));
    if (!fnd::setReadFault(file, mode == "every")) {
        why = "HALVERN_READ_FAULT names no file: " + file;
        return false;
    }
    return true;
}

// ADDR:PORT, the port a whole number from 0 to 65535 (0: one the system picks).
bool parseServeAddress(const std::string& serve, std::string& address, int& port) {
    const auto colon = serve.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = serve.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(digits);
    if (port > 65535) return false;
    address = serve.substr(0, colon);
    return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define HALVERN_SIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVERN_SIM_ASAN 1
#endif
#endif

// Ends the process once the app's background threads (push registration, uploads) are done,
// without running static destructors under threads that may still be winding down. Under
// AddressSanitizer it exits normally instead, so the leak checker runs and the teardown is checked.
[[noreturn]] void finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    fnd::DispatchQueue::drain(5);
#ifdef HALVERN_SIM_ASAN
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

int main(int argc, char** argv) {
    // The simulator makes its own folders 0700 and the app's file manager and stores make theirs
    // owner-only, but not every writer of the app names a mode (a log appended with fopen, a
    // contacts export): whatever umask the simulator was started with, the phone's files are
    // its owner's alone, as an app's container is on the phone.
    ::umask(077);
    SimulatorOptions options;
    std::string script, serve = "127.0.0.1:0";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An empty value is as good as none: it would stand for the default in silence.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::fprintf(stderr, "halvern-sim: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--home") {
            if (!value(options.home)) return 2;
        } else if (a == "--script") {
            if (!value(script)) return 2;
        } else if (a == "--screen") {
            if (!value(v)) return 2;
            options.screenHeight = v == "568" ? 568 : v == "480" ? 480 : 0;
        } else if (a == "--serve") {
            if (!value(serve)) return 2;
        } else if (a == "--clock") {
            if (!value(options.clock)) return 2;
        } else if (a == "--start") {
            if (!value(options.start)) return 2;
        } else if (a == "--tz") {
            if (!value(options.timeZone)) return 2;
        } else if (a == "--locale") {
            if (!value(options.locale)) return 2;
        } else if (a == "--counters") {
            if (!value(options.counters)) return 2;
        } else if (a == "--battery") {
            if (!value(options.battery)) return 2;
        } else if (a == "--check") {
            options.checkScreens = true;
        } else if (a == "--test-screen") {
            if (!value(options.testScreen)) return 2;
        } else if (a == "--services") {
            if (!value(v)) return 2;
            if (v != "none") {
                std::fprintf(stderr, "halvern-sim: --services takes none\n");
                return 2;
            }
            options.services = false;
        } else if (a == "--server") {
            if (!value(v)) return 2;
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                std::fprintf(stderr, "halvern-sim: --server takes NAME=URL\n");
                return 2;
            }
            options.servers[v.substr(0, eq)] = v.substr(eq + 1);
        } else {
            std::fprintf(stderr, "halvern-sim: unknown option %s\n\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }

    // What can be checked before the app boots is checked first: once booted, background threads
    // run, and the process leaves only through finish().
    std::ifstream scriptFile;
    if (!script.empty() && script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(script, ec)) {
            std::fprintf(stderr, "halvern-sim: cannot read %s: it is a folder\n", script.c_str());
            return 2;
        }
        scriptFile.open(script);
        if (!scriptFile) {
            std::fprintf(stderr, "halvern-sim: cannot read %s: %s\n", script.c_str(), std::strerror(errno));
            return 2;
        }
    }
    std::string address;
    int port = -1;
    if (script.empty() && !parseServeAddress(serve, address, port)) {
        std::fprintf(stderr, "halvern-sim: --serve takes ADDR:PORT\n");
        return 2;
    }

    Simulator sim(options);
    if (!sim.boot(!script.empty())) {
        std::fprintf(stderr, "halvern-sim: %s\n", sim.error().c_str());
        finish(2);
    }
    if (const char* fault = std::getenv("HALVERN_READ_FAULT"); fault && *fault) {
        std::string why;
        if (!armReadFault(fault, why)) {
            std::fprintf(stderr, "halvern-sim: %s\n", why.c_str());
            finish(2);
        }
    }

    if (script == "-") finish(runScript(sim, std::cin, "<stdin>", isatty(STDIN_FILENO)));
    if (!script.empty()) finish(runScript(sim, scriptFile, script, false));

    sim.driver().settleTime = 0;  // the real clock runs animations to their end by itself
    PhoneServer server(sim);
    if (!server.start(address, port)) {
        std::fprintf(stderr, "halvern-sim: cannot listen on %s\n", serve.c_str());
        finish(2);
    }
    std::printf("Halvern simulator: http://%s:%d/  (home %s; Ctrl-C ends it)\n", address.c_str(), server.port(),
                sim.homePath().c_str());
    std::fflush(stdout);
    server.runMainLoop();
    server.stop();
    finish(0);
}
