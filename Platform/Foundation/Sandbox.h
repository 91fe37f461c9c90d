#pragma once
// The application's sandbox: one root folder holding Library/, Documents/ and tmp/, and the bundle
// folder the app reads its resources from. Tests and the simulator choose both.
#include <functional>
#include <string>

namespace fnd {

class Sandbox {
public:
    // The root in use. Unless set, a folder "halvern-home" under $HOME (or the working folder).
    static std::string root();
    static std::string library();    // root/Library
    static std::string documents();  // root/Documents
    static std::string tmp();        // root/tmp
    static std::string caches();     // root/Library/Caches
    static std::string bundle();     // the Resources folder of the app bundle

    // Points the sandbox at a root (created with its standard folders when missing) and runs every
    // reset hook, so singletons that cached paths or state start over.
    static void setRoot(const std::string& root);
    static void setBundle(const std::string& bundlePath);

    // Makes a fresh temporary root under the system's temporary folder and returns its path.
    static std::string makeTemporaryRoot(const std::string& prefix = "halvern");

    // Process-wide objects that hold state derived from the sandbox register how to drop it.
    static void addResetHook(std::function<void()> hook);
};

}  // namespace fnd
