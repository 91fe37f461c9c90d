/*
 * Loads the bundle's icon list once and hands out copies of it. The shared instance is built on
 * first use and never deleted, because the sandbox reset hook keeps a pointer to it and calls load
 * again.
 */
#include "PasswordKeeper/IconData.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

IconData& IconData::sharedIconData() {
    static IconData* shared = [] {
        auto* made = new IconData;
        // Another sandbox may come with another bundle.
        fnd::Sandbox::addResetHook([made] { made->load(); });
        return made;
    }();
    return *shared;
}

IconData::IconData() { load(); }

void IconData::load() {
    std::string path = fnd::Bundle::main().pathForResource("IconFile", "plist");
    auto list = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    // The file is read before the lock is taken, so readers wait only for the swap. A missing or
    // unreadable list leaves an empty array, not the previous one.
    std::lock_guard g(lock_);
    icons_ = list ? (*list)["Icons"].asArray() : fnd::Array();
}

fnd::Array IconData::getIconData() const {
    std::lock_guard g(lock_);
    return icons_;
}
