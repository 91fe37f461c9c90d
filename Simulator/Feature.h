#pragma once
// A device feature of the simulator in a file of its own (Simulator/Features/*.cpp): its script
// commands, its controls on the served page and the loopback services it starts. A feature
// registers itself when the program starts,
//
//     static sim::Registration battery{{.name = "battery", .commands = {...}, .pageControls = "..."}};
//
// so adding one touches no shared file. Built-in commands of Simulator.cpp are looked up first.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Simulator;
namespace svc {
class LoopbackService;
struct Failure;
}  // namespace svc

namespace sim {

struct Command {
    std::string name;   // the script word: "battery"
    std::string usage;  // the whole syntax, for --help and for a call with the wrong words
    // words[0] is the name. False with the reason in Simulator::fail.
    std::function<bool(Simulator&, const std::vector<std::string>& words)> run;
};

struct ServerName {
    std::string name;           // as --server NAME=URL takes it
    std::string productionKey;  // the bundle settings it points
    std::string testKey;        // (empty when the app has no test address of it)
    std::string what;           // for --help
    std::string file = "Settings.plist";  // the bundle's property list that holds the keys
    std::string suffix;                   // what the app expects the address to end with ("/")
    bool hostOnly = false;                // the keys hold the host (and port) alone: no scheme, no "/"
};

struct Service {
    std::vector<ServerName> names;  // every name is pointed at the started service's base URL
    // Makes the service (not started); null when it cannot run here.
    std::function<std::unique_ptr<svc::LoopbackService>(Simulator&)> make;
};

// A service whose next request `servicefail NAME ...` can make fail; false with the reason in
// Simulator::fail when it is not running.
struct FailableService {
    std::string name;
    std::function<bool(Simulator&, const svc::Failure&)> failNext;
    // The kinds of request a failure may name (`servicefail feed corrupt list`), for a service
    // that has several requests in flight at once; none when it takes no name.
    std::vector<std::string> requests = {};
};

struct Feature {
    std::string name;
    std::vector<Command> commands;
    // One <fieldset> for the served page. A button with data-line="cmd ..." runs that line; one
    // with data-template runs its text after putting the value of the input with id X in place of
    // {X}, the value as a quoted script word in place of {"X"}, and the value or nothing (a choice
    // whose value is empty) in place of {?X}. Every control works with the values it starts with
    // (a file a new home folder holds). A file field with data-upload="X" puts a file picked on the
    // user's computer into the home folder and names it in the input with id X.
    std::string pageControls;
    std::vector<FailableService> failable;
    std::vector<Service> services;
    // Lines the served page shows in the feature's element with data-status="NAME" (the feature's
    // name), read again every second.
    std::function<std::vector<std::string>(Simulator&)> status;
    // Runs once the sandbox, bundle and device state are ready, before the app launches; again
    // after a reboot, before the app's relaunch (the new sandbox start put every device service
    // back to its defaults).
    std::function<void(Simulator&)> boot;
};

struct Registration {
    explicit Registration(Feature feature);
};

// Every registered feature, in the order of their names.
std::vector<const Feature*> features();
// The command of that name among the features, or null.
const Command* findCommand(const std::string& name);
// The failable service of that name among the features, or null; the names, for messages.
const FailableService* findFailable(const std::string& name);
std::vector<std::string> failableNames();

}  // namespace sim
