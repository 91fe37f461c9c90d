#include "Foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"

namespace fnd {
namespace fs = std::filesystem;

namespace {
struct SandboxState {
    std::mutex lock;
    std::string root;
    std::string bundle = HALVERN_RESOURCES_DIR;
    std::vector<std::function<void()>> hooks;
};

SandboxState& sandboxState() {
    static SandboxState s;
    return s;
}

// The app's folders are its own: made owner-only, and narrowed when an earlier run left them wider,
// so nothing under them (stores, credentials, the vault) is reachable by another user.
void makeStandardFolders(const std::string& root) {
    for (const char* sub : {"Library", "Library/Caches", "Library/Preferences", "Documents", "tmp"}) {
        const std::string folder = (fs::path(root) / sub).string();
        FileManager::createDirectory(folder, true);
        makeOwnerOnly(folder);
    }
}
}  // namespace

std::string Sandbox::root() {
    SandboxState& s = sandboxState();
    std::lock_guard g(s.lock);
    if (s.root.empty()) {
        const char* home = std::getenv("HOME");
        s.root = (fs::path(home && *home ? home : ".") / "halvern-home").string();
        makeStandardFolders(s.root);
    }
    return s.root;
}

std::string Sandbox::library() { return root() + "/Library"; }
std::string Sandbox::documents() { return root() + "/Documents"; }
std::string Sandbox::tmp() { return root() + "/tmp"; }
std::string Sandbox::caches() { return root() + "/Library/Caches"; }

std::string Sandbox::bundle() {
    SandboxState& s = sandboxState();
    std::lock_guard g(s.lock);
    return s.bundle;
}

void Sandbox::setRoot(const std::string& root) {
    std::vector<std::function<void()>> hooks;
    {
        SandboxState& s = sandboxState();
        std::lock_guard g(s.lock);
        s.root = root;
        makeStandardFolders(root);
        hooks = s.hooks;
    }
    for (auto& h : hooks) h();
}

void Sandbox::setBundle(const std::string& bundlePath) {
    SandboxState& s = sandboxState();
    std::lock_guard g(s.lock);
    s.bundle = bundlePath;
}

std::string Sandbox::makeTemporaryRoot(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return std::string(buf.data());
}

void Sandbox::addResetHook(std::function<void()> hook) {
    SandboxState& s = sandboxState();
    std::lock_guard g(s.lock);
    s.hooks.push_back(std::move(hook));
}

}  // namespace fnd
