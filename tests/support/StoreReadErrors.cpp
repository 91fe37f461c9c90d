#include "support/StoreReadErrors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace store_read_errors {

namespace {

struct FailingFile {
    sqlite3_file base;
    sqlite3_file* real;  // the wrapped file system's file, right after this one
    const char* name;    // a database file's name, which SQLite keeps until it closes it; else null
};

sqlite3_vfs* g_real = nullptr;

// Made on first use: the test simulator asks for failures from a static initialiser of its own.
struct Failures {
    std::mutex lock;
    std::string suffix;  // "/" + the name whose reads fail
    int left = 0;        // reads still to fail; negative: every one
    int failed = 0;
};
Failures& failures() {
    static Failures f;
    return f;
}

bool failsNow(const char* name) {
    if (!name) return false;
    Failures& f = failures();
    std::lock_guard g(f.lock);
    if (f.left == 0) return false;
    const std::size_t length = std::strlen(name);
    if (length < f.suffix.size() || std::memcmp(name + length - f.suffix.size(), f.suffix.data(), f.suffix.size()) != 0) return false;
    if (f.left > 0) --f.left;
    ++f.failed;
    return true;
}

template <auto method, typename R, typename... A>
R forward(sqlite3_file* file, A... args) {
    auto* f = reinterpret_cast<FailingFile*>(file);
    return (f->real->pMethods->*method)(f->real, args...);
}

int readOrFail(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<FailingFile*>(file);
    if (failsNow(f->name)) return SQLITE_IOERR_READ;
    return f->real->pMethods->xRead(f->real, out, amount, offset);
}

constexpr sqlite3_io_methods methodsOfVersion(int version) {
    using M = sqlite3_io_methods;
    return {version,
            forward<&M::xClose>,
            readOrFail,
            forward<&M::xWrite>,
            forward<&M::xTruncate>,
            forward<&M::xSync>,
            forward<&M::xFileSize>,
            forward<&M::xLock>,
            forward<&M::xUnlock>,
            forward<&M::xCheckReservedLock>,
            forward<&M::xFileControl>,
            forward<&M::xSectorSize>,
            forward<&M::xDeviceCharacteristics>,
            forward<&M::xShmMap>,
            forward<&M::xShmLock>,
            forward<&M::xShmBarrier>,
            forward<&M::xShmUnmap>,
            forward<&M::xFetch>,
            forward<&M::xUnfetch>};
}
constexpr sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

int openFailing(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<FailingFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->real->pMethods = nullptr;
    f->name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // SQLite closes a file whose open failed only when it has methods.
    file->pMethods = f->real->pMethods ? &kMethods[std::clamp(f->real->pMethods->iVersion, 1, 3) - 1] : nullptr;
    return rc;
}

}  // namespace

bool install() {
    static const bool installed = [] {
        // The store layer's own file system, registered at its first connection, wraps whatever
        // was the default then.
        if (sqlite3_vfs_find("stepped")) return false;
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real) return false;
        // A copy keeps what the wrapped file system's own functions read from the one they are
        // given; only opening a file differs.
        static sqlite3_vfs vfs = *g_real;
        vfs.zName = "failing-reads";
        vfs.szOsFile = int(sizeof(FailingFile)) + g_real->szOsFile;
        vfs.xOpen = openFailing;
        return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
    }();
    return installed;
}

void failReads(const std::string& name, int count) {
    Failures& f = failures();
    std::lock_guard g(f.lock);
    f.suffix = "/" + name;
    f.left = count;
    f.failed = 0;
}

int failedReads() {
    Failures& f = failures();
    std::lock_guard g(f.lock);
    return f.failed;
}

bool failReadsAsSaid(const std::string& said) {
    const auto colon = said.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string name = said.substr(0, colon), count = said.substr(colon + 1);
    if (count == "every") {
        failReads(name, kEveryRead);
        return true;
    }
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    failReads(name, std::stoi(count));
    return true;
}

}  // namespace store_read_errors
