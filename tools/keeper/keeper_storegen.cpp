// keeper-storegen VERSION STORE MASTER [TITLE:ACCOUNT:PASSWORD:ICON[:NOTES]]...
// Writes a password-keeper store of an earlier app version (100, 110 or 111) with those accounts,
// to try the migration by hand (the simulator's home: Library/.PrivateDoucment/Vovaro.sqlite).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "tools/keeper/KeeperStoreGen.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s 100|110|111 STORE MASTER [TITLE:ACCOUNT:PASSWORD:ICON[:NOTES]]...\n", argv[0]);
        return 2;
    }
    std::int64_t version = std::atoll(argv[1]);
    if (version != 100 && version != 110 && version != 111) {
        std::fprintf(stderr, "keeper-storegen: the version is 100, 110 or 111\n");
        return 2;
    }
    std::vector<keepergen::Account> accounts;
    for (int i = 4; i < argc; ++i) {
        auto parts = fnd::text::split(argv[i], ":");
        if (parts.size() < 4 || parts.size() > 5) {
            std::fprintf(stderr, "keeper-storegen: an account is TITLE:ACCOUNT:PASSWORD:ICON[:NOTES]: %s\n", argv[i]);
            return 2;
        }
        keepergen::Account a{parts[0], parts[1], parts[2], std::nullopt, parts[3], categoryIdForIconName(parts[3]), double(i)};
        if (parts.size() == 5) a.notes = parts[4];
        accounts.push_back(a);
    }
    // A new simulator home has no Library yet: the store's folders are made as the app makes them.
    const std::string store = argv[2];
    const auto slash = store.rfind('/');
    if (slash != std::string::npos && slash > 0 && !fnd::FileManager::createDirectory(store.substr(0, slash))) {
        std::fprintf(stderr, "keeper-storegen: cannot make the folder of %s\n", store.c_str());
        return 1;
    }
    std::string error;
    if (!keepergen::writeStore(argv[2], version, argv[3], accounts, &error)) {
        std::fprintf(stderr, "keeper-storegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
