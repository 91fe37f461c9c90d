// The app's settings files (Library/Configuration): read whatever the file holds, then write a
// change through, as the first use on a device does.
#include "AppShell/SettingsFile.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(settings_file) {
    static SettingsFile settings("FuzzSettings.plist");
    // An unreadable file is set aside under a numbered name: start each input from an empty folder.
    fnd::FileManager::removeItem(SettingsFile::folder());
    fnd::FileManager::createDirectory(SettingsFile::folder());
    fnd::FileManager::writeFile(settings.filePath(), data, size, false);
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // makes the file read again
    settings.objectForKey("KeyUseTestServer");
    settings.intForKey("KeyLaunchCount");
    settings.setObject(fnd::Value(1), "KeyLaunchCount");
    SettingsFile::takeProblems();
    return 0;
}
