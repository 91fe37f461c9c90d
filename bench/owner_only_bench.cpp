// The launch's pass that narrows the app's folders to their owner, over a home whose vault holds
// 10,000 files in 20 albums: on a home that is owner-only already (every launch but the first
// after an upgrade) and on one an older version left open (every file 0644, every folder 0755;
// opening it up again between runs is not timed), each beside a bare walk that looks at every
// entry as the pass does (a folder opened and listed, a file's fstatat) and changes nothing.
// Compare OwnerOnlyHome and OpenHome with BareWalk.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"
#include "bench/TempFolder.h"

namespace {

constexpr int kAlbums = 20, kFilesPerAlbum = 500;
const std::vector<std::string> kAppFolders = {"Library", "Documents", "tmp", "Services"};

// The home, with every file and folder under the app's folders (path, is a folder).
struct Home {
    std::string root = bench::temporaryFolder() + "/home";
    std::vector<std::pair<std::string, bool>> entries;

    Home() {
        auto folder = [&](const std::string& path) {
            if (!fnd::FileManager::createDirectory(path, true)) fail(path);
            entries.emplace_back(path, true);
        };
        auto file = [&](const std::string& path, std::size_t size) {
            if (!fnd::FileManager::writeFile(path, std::string(size, 'x'), false)) fail(path);
            entries.emplace_back(path, false);
        };
        for (const std::string& top : kAppFolders) folder(root + "/" + top);
        for (const char* sub : {"Library/Caches", "Library/Preferences", "Library/Cookies", "Library/.zadividav",
                                "Library/.zadividav/.coredata", "Library/.PrivateDoucment"})
            folder(root + "/" + sub);
        for (const char* store : {"Library/.zadividav/.coredata/SafeBox.sqlite", "Library/.PrivateDoucment/Vovaro.sqlite",
                                  "Library/Cookies/Cookies.txt", "Services/Cloud.sqlite"})
            file(root + "/" + store, 8192);
        for (int a = 0; a < kAlbums; ++a) {
            const std::string album = root + "/Library/.zadividav/album" + std::to_string(a);
            folder(album);
            for (int f = 0; f < kFilesPerAlbum; ++f) file(album + "/" + std::to_string(f) + ".dat", 1024);
        }
    }

    void open() const {
        for (const auto& [path, isFolder] : entries)
            if (::chmod(path.c_str(), isFolder ? 0755 : 0644) != 0) fail(path);
    }

    [[noreturn]] static void fail(const std::string& path) {
        std::fprintf(stderr, "owner_only_bench: cannot make %s\n", path.c_str());
        std::abort();
    }
};

const Home& home() {
    static const Home h;
    return h;
}

// Looks at the folder `name` of `parent` and everything in it; the number of entries seen.
std::size_t bareWalk(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    ::fstat(fd, &st);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return 1;
    }
    std::size_t seen = 1;
    while (const dirent* e = ::readdir(listing)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 || e->d_type == DT_LNK) continue;
        if (e->d_type == DT_DIR) {
            seen += bareWalk(::dirfd(listing), e->d_name);
        } else if (::fstatat(::dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            ++seen;
        }
    }
    ::closedir(listing);
    return seen;
}

void BareWalk(benchmark::State& state) {
    const Home& h = home();
    std::size_t seen = 0;
    for (auto _ : state) {
        const int top = ::open(h.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        seen = 0;
        for (const std::string& folder : kAppFolders) seen += bareWalk(top, folder.c_str());
        ::close(top);
        benchmark::DoNotOptimize(seen);
    }
    state.counters["entries"] = double(seen);
}

void OwnerOnlyHome(benchmark::State& state) {
    const Home& h = home();
    fnd::makeFoldersOwnerOnly(h.root, kAppFolders);
    fnd::OwnerOnlyPass pass;
    for (auto _ : state) pass = fnd::makeFoldersOwnerOnly(h.root, kAppFolders);
    state.counters["entries"] = double(pass.entries);
    state.counters["narrowed"] = double(pass.narrowed);
}

void OpenHome(benchmark::State& state) {
    const Home& h = home();
    fnd::OwnerOnlyPass pass;
    for (auto _ : state) {
        state.PauseTiming();
        h.open();
        state.ResumeTiming();
        pass = fnd::makeFoldersOwnerOnly(h.root, kAppFolders);
    }
    state.counters["entries"] = double(pass.entries);
    state.counters["narrowed"] = double(pass.narrowed);
}

}  // namespace

BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnerOnlyHome)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenHome)->Unit(benchmark::kMillisecond);
