/*
 * Repairs what an earlier run left unfinished, then starts the application with its event catcher
 * and delegate. The repair runs to its end before either object is created, so neither can meet
 * half-written files or leftover plain copies.
 */
#include "App/main.h"

#include <memory>

#include "App/HalvernAppDelegate.h"
#include "App/HalvernEventCatcher.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "ZadiviDav/Data/InPlaceJournal.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

void recoverInterruptedWrites() {
    InPlaceJournal::recoverAll();
    fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
    // Plain copies of vault content from before a kill.
    SafeBoxDataProvider::clearMediaFolder();
}

int HalvernMain(const fnd::Value& launchOptions) {
    recoverInterruptedWrites();
    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>(),
                          launchOptions);
    return 0;
}
