#pragma once
// A trace log of the game: the file "BounceTrack" in the Library folder's "BounceBall", opened for
// appending when the log is made, one line a call, until it is disabled.
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/FileManager.h"

class BounceTrack {
public:
    BounceTrack();
    BounceTrack(const BounceTrack&) = delete;
    BounceTrack& operator=(const BounceTrack&) = delete;

    // Appends the text and a line break while the file is open.
    void track(const std::string& text);
    void disable();
    bool isEnabled() const;
    static std::string filePath();

private:
    mutable std::mutex mutex_;
    std::optional<fnd::FileHandle> file_;
};
