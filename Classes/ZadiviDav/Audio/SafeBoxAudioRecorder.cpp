/*
 * Drives one AQRecorder, owned for the recorder's whole life, and turns its results into plain
 * values. Both starts run the same way: start the engine, turn metering on, then return the
 * engine's own running state, since its start calls return nothing themselves.
 */
#include "ZadiviDav/Audio/SafeBoxAudioRecorder.h"

#include <cstdio>

#include "ZadiviDav/Audio/AQRecorder.h"
#include "ZadiviDav/Audio/CAXException.h"
#include "ZadiviDav/Data/String+SafeBox.h"

SafeBoxAudioRecorder::SafeBoxAudioRecorder(std::uint32_t formatId, float sampleRate,
                                           const std::optional<std::string>& filePath,
                                           SafeBoxAudioRecorderDelegate* delegate)
    : aqRecorder_(filePath ? std::make_unique<AQRecorder>(formatId, sampleRate, 1, *filePath)
                           : std::make_unique<AQRecorder>(formatId, sampleRate, 1)),
      delegate_(delegate) {}

// Defined here, where AQRecorder is a complete type, because the unique_ptr member has to delete
// it.
SafeBoxAudioRecorder::~SafeBoxAudioRecorder() = default;

bool SafeBoxAudioRecorder::startRecordingWithFilePath(const std::string& path) {
    aqRecorder_->startWithFile(path);
    enableMetering();
    return aqRecorder_->running();
}

// Records into the file given to the constructor; startRecordingWithFilePath takes one at the
// start instead.
bool SafeBoxAudioRecorder::startRecording() {
    aqRecorder_->start();
    enableMetering();
    return aqRecorder_->running();
}

bool SafeBoxAudioRecorder::isRecording() const { return aqRecorder_->running(); }

// A meter the queue refuses leaves the recording going without levels.
void SafeBoxAudioRecorder::enableMetering() {
    try {
        aqRecorder_->setMetering(true);
    } catch (const CAXException& e) {
        std::fprintf(stderr, "Error: %s (%s)\n", e.operation(), AQRecorder::formatStatus(e.status()).c_str());
    }
}

float SafeBoxAudioRecorder::averagePowerForChannel(int channel) {
    // Refused before the conversion: -1 as an unsigned 32-bit index would become 4294967295.
    if (channel < 0) return kNoLevel;
    const auto* level = aqRecorder_->levelsForChannel(std::uint32_t(channel));
    return level ? level->averagePower : kNoLevel;
}

double SafeBoxAudioRecorder::getCurrentTime() { return aqRecorder_->currentTime(); }

std::string SafeBoxAudioRecorder::getFilePath() const {
    const auto& name = aqRecorder_->fileName();
    return name ? audioFolderPath() + "/" + *name : std::string();
}

void SafeBoxAudioRecorder::pauseRecord() { aqRecorder_->pause(); }

void SafeBoxAudioRecorder::resumeRecord() { aqRecorder_->resume(); }

void SafeBoxAudioRecorder::stopRecording() {
    const bool ok = aqRecorder_->stop();
    // Called after a failed stop as well; the flag carries the outcome.
    if (delegate_) delegate_->audioRecorderDidFinishRecording(*this, ok);
}
