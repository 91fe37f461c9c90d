#include "MainPanelModules.h"

#include <mutex>

#include "AudioDataInfoManager.h"
#include "Helper.h"
#include "SysUtils.h"

namespace {

// The entries of the modules this build holds; the rest stay empty until their module fills them.
void fillPresentModules(MainPanelModules& m) {
    m.freeMemory = [](std::uint64_t* f, std::uint64_t* t) { return SysUtils::getfreeMem(f, t); };
    m.freeSpace = [](std::uint64_t* f, std::uint64_t* t) { return SysUtils::getfreeSpace(f, t); };
    m.changedContacts = [] { return Helper::hasChangedContacts(); };
    m.vaultPasswordSet = [] { return AudioDataInfoManager::sharedAudioDataInfoManager().isAudioFormat(2); };
}

}  // namespace

MainPanelModules& MainPanelModules::shared() {
    static MainPanelModules* modules = [] {
        auto* m = new MainPanelModules;
        fillPresentModules(*m);
        return m;
    }();
    return *modules;
}

void MainPanelModules::reset() {
    MainPanelModules& m = shared();
    m = MainPanelModules{};
    fillPresentModules(m);
}
