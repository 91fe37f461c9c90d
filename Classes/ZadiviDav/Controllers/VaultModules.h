#pragma once
// What the vault's home list opens and counts of the screens beyond it: the photo albums, the video
// grid, the recordings, the notes, the vault settings and the password keeper. The composition
// root fills the entries of the modules the app holds; an empty entry opens nothing, and the
// keeper's row counts 0 without its figures. Tests fill them with fakes.
#include <cstdint>
#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

struct VaultModules {
    using Screen = std::shared_ptr<ui::ViewController>;
    using ScreenFactory = std::function<Screen()>;

    static VaultModules& shared();
    // Every entry empty again.
    static void reset();

    ScreenFactory photoAlbums;     // the albums of the Photo row
    ScreenFactory videos;          // the video grid of the Video row
    ScreenFactory recordings;      // the recordings list of the Audio row
    ScreenFactory notes;           // the notes list of the Notes row
    ScreenFactory passwordKeeper;  // the password keeper's start screen, the Password Notes row
    ScreenFactory settings;        // the vault settings of the bar's "Setting" button

    // The password keeper's number of accounts and the size in bytes of its store.
    std::function<std::uint32_t()> passwordCount;
    std::function<std::uint64_t()> passwordFileSize;
};
