#include "App/main.h"

#include <memory>

#include "App/HalvernAppDelegate.h"
#include "App/HalvernEventCatcher.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "ZadiviDav/Data/InPlaceJournal.h"

void recoverInterruptedWrites() {
    InPlaceJournal::recoverAll();
    fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
}

int HalvernMain(const fnd::Value& launchOptions) {
    recoverInterruptedWrites();
    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>(),
                          launchOptions);
    return 0;
}
