#pragma once
// The application's sandbox: one root folder holding Library/, Documents/ and tmp/, and the bundle
// folder the app reads its resources from. Tests and the simulator choose both.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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

// A process-wide object of one sandbox: made on first use, let go when another sandbox begins
// (work still holding the old one finishes with it), made anew on the next use. Keep it in
// storage that lives for the process (a static pointer).
template <typename T>
class PerSandbox {
public:
    PerSandbox() {
        Sandbox::addResetHook([this] {
            std::shared_ptr<T> old;
            std::lock_guard lock(mutex_);
            old.swap(object_);
        });
    }
    PerSandbox(const PerSandbox&) = delete;
    PerSandbox& operator=(const PerSandbox&) = delete;

    // The object, made by `make` (under the lock, so once) when there is none.
    template <typename Make>
    T& get(Make&& make) {
        return *share(std::forward<Make>(make));
    }
    // The same, shared: a holder keeps the object even after its sandbox has gone.
    template <typename Make>
    std::shared_ptr<T> share(Make&& make) {
        std::lock_guard lock(mutex_);
        if (!object_) object_ = make();
        return object_;
    }
    // The object of this sandbox when one was made, without making one.
    std::shared_ptr<T> existing() {
        std::lock_guard lock(mutex_);
        return object_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> object_;
};

}  // namespace fnd
