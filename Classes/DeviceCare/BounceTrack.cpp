/*
 * Appends each traced text to a log file as one line, under a mutex that also guards closing. Once
 * the log is disabled, or when the file could not be opened, tracing does nothing.
 */
#include "DeviceCare/BounceTrack.h"

#include "DeviceCare/DeviceCareFiles.h"

std::string BounceTrack::filePath() { return devicecare::bounceBallFolder() + "/BounceTrack"; }

BounceTrack::BounceTrack() : file_(fnd::FileHandle::open(filePath(), fnd::FileHandle::Mode::Append, true)) {}

void BounceTrack::track(const std::string& text) {
    std::lock_guard g(mutex_);
    if (!file_) return;
    const std::string line = text + "\n";
    file_->write(line.data(), line.size());
}

void BounceTrack::disable() {
    std::lock_guard g(mutex_);
    if (file_) file_->close();
    file_.reset();
}

bool BounceTrack::isEnabled() const {
    std::lock_guard g(mutex_);
    return file_.has_value();
}
