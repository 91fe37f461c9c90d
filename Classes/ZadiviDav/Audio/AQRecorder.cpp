#include "ZadiviDav/Audio/AQRecorder.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Device/AudioFile.h"
#include "Device/AudioSession.h"
#include "ZadiviDav/Audio/CAXException.h"

std::string AQRecorder::formatStatus(std::int32_t status) {
    const auto u = std::uint32_t(status);
    const char c[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    if (std::isprint(static_cast<unsigned char>(c[0])) && std::isprint(static_cast<unsigned char>(c[1])) &&
        std::isprint(static_cast<unsigned char>(c[2])) && std::isprint(static_cast<unsigned char>(c[3])))
        return std::string("'") + std::string(c, 4) + "'";
    char text[24];
    if (status >= -199999 && status <= 199999)
        std::snprintf(text, sizeof text, "%d", status);
    else
        std::snprintf(text, sizeof text, "0x%x", unsigned(status));
    return text;
}

namespace {
void throwIfError(std::int32_t status, const char* operation) {
    if (status == 0) return;
    std::fprintf(stderr, "about to throw %s: %s\n", AQRecorder::formatStatus(status).c_str(), operation);
    throw CAXException(operation, status);
}

void report(const CAXException& e) {
    std::fprintf(stderr, "Error: %s (%s)\n", e.operation(), AQRecorder::formatStatus(e.status()).c_str());
}

void reportUnknown() { std::fprintf(stderr, "An unknown error occurred\n"); }

// Runs one of the recorder's operations; a failure is reported and gives false.
template <class Body>
bool reported(Body&& body) {
    try {
        body();
        return true;
    } catch (const CAXException& e) {
        report(e);
    } catch (...) {
        reportUnknown();
    }
    return false;
}

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

AQRecorder::AQRecorder(std::uint32_t formatId, double sampleRate, std::uint32_t channels, const std::string& filePath) {
    reported([&] {
        fileName_ = lastComponent(filePath);
        prepareQueue(formatId, sampleRate, channels);
        createFileAndBuffers(filePath);
    });
}

AQRecorder::AQRecorder(std::uint32_t formatId, double sampleRate, std::uint32_t channels) {
    reported([&] { prepareQueue(formatId, sampleRate, channels); });
}

AQRecorder::~AQRecorder() {
    if (queue_ && !queueDisposed_) queue_->dispose(true);
    if (recordFile_) recordFile_->close();
}

void AQRecorder::prepareQueue(std::uint32_t formatId, double sampleRate, std::uint32_t channels) {
    configureFormat(formatId, sampleRate, channels);
    throwIfError(dev::AudioQueue::newInput(
                     recordFormat_,
                     [this](dev::AudioQueue& q, dev::AudioQueueBuffer* b, const dev::AudioTimeStamp&,
                            std::uint32_t packets, const dev::AudioStreamPacketDescription*) {
                         inputHandler(q, b, packets);
                     },
                     queue_),
                 "AudioQueueNewInput failed");
    recordPacket_ = 0;
    throwIfError(queue_->getStreamDescription(recordFormat_), "couldn't get queue's format");
}

void AQRecorder::configureFormat(std::uint32_t formatId, double sampleRate, std::uint32_t channels) {
    recordFormat_ = {};
    auto& session = dev::AudioSession::sharedInstance();
    if (sampleRate == 0) {
        sampleRate = session.currentHardwareSampleRate();
        if (!(sampleRate > 0)) throwIfError(dev::kAudioQueueErr_CannotStart, "couldn't get hardware sample rate");
    }
    recordFormat_.sampleRate = sampleRate;
    if (channels == 0) {
        channels = session.currentHardwareInputNumberOfChannels();
        if (channels == 0) throwIfError(dev::kAudioQueueErr_CannotStart, "couldn't get input channel count");
    }
    recordFormat_.channelsPerFrame = channels;
    recordFormat_.formatID = formatId;
    if (formatId == dev::kAudioFormatLinearPCM) {
        recordFormat_.formatFlags = dev::kAudioFormatFlagIsSignedInteger | dev::kAudioFormatFlagIsPacked;
        recordFormat_.bitsPerChannel = 16;
        recordFormat_.bytesPerPacket = recordFormat_.bytesPerFrame = 2 * channels;
        recordFormat_.framesPerPacket = 1;
    }
}

std::uint32_t AQRecorder::bufferByteSize(const dev::AudioStreamBasicDescription& format, double seconds) {
    try {
        const auto frames = std::uint32_t(std::ceil(seconds * format.sampleRate));
        if (format.bytesPerFrame > 0) return frames * format.bytesPerFrame;
        std::uint32_t packetSize = format.bytesPerPacket;
        if (packetSize == 0) {
            if (!queue_) throwIfError(dev::kAudioQueueErr_InvalidQueue, "couldn't get queue's maximum output packet size");
            throwIfError(queue_->getMaximumOutputPacketSize(packetSize),
                         "couldn't get queue's maximum output packet size");
        }
        std::uint32_t packets = format.framesPerPacket > 0 ? frames / format.framesPerPacket : frames;
        if (packets == 0) packets = 1;
        return packets * packetSize;
    } catch (const CAXException& e) {
        report(e);
        return 0;
    }
}

void AQRecorder::copyCookieToFile() {
    std::uint32_t size = 0;
    if (!queue_ || queue_->getMagicCookieSize(size) != 0 || size == 0) return;
    std::vector<std::uint8_t> cookie(size);
    throwIfError(queue_->getMagicCookie(cookie.data(), size), "get audio converter's magic cookie");
    std::uint32_t fileSize = 0;
    bool writable = false;
    if (recordFile_ && recordFile_->magicCookieInfo(fileSize, writable) == 0 && writable)
        throwIfError(recordFile_->setMagicCookie(cookie.data(), size), "set audio file's magic cookie");
}

void AQRecorder::createFileAndBuffers(const std::string& filePath) {
    if (!queue_) throwIfError(dev::kAudioQueueErr_InvalidQueue, "AudioQueueAllocateBuffer failed");
    recordFile_.reset();
    throwIfError(dev::AudioFile::createWithPath(filePath, dev::kAudioFileCAFType, recordFormat_, recordFile_),
                 "AudioFileCreateWithURL failed");
    // A new file starts at its first packet.
    recordPacket_ = 0;
    copyCookieToFile();
    const std::uint32_t size = bufferByteSize(recordFormat_, kBufferDurationSeconds);
    for (auto& buffer : buffers_) {
        throwIfError(queue_->allocateBuffer(size, buffer), "AudioQueueAllocateBuffer failed");
        throwIfError(queue_->enqueueBuffer(buffer), "AudioQueueEnqueueBuffer failed");
    }
}

void AQRecorder::inputHandler(dev::AudioQueue& queue, dev::AudioQueueBuffer* buffer, std::uint32_t packets) {
    try {
        if (packets > 0) {
            std::uint32_t written = packets;
            throwIfError(recordFile_ ? recordFile_->writePackets(buffer->audioDataByteSize, recordPacket_, written,
                                                                 buffer->audioData)
                                     : dev::kAudioFileNotOpenError,
                         "AudioFileWritePackets failed");
            recordPacket_ += written;
        }
        if (running_) throwIfError(queue.enqueueBuffer(buffer), "AudioQueueEnqueueBuffer failed");
    } catch (const CAXException& e) {
        report(e);
    }
}

void AQRecorder::start() {
    const bool ok = reported([&] {
        running_ = true;
        throwIfError(queue_ ? queue_->start() : dev::kAudioQueueErr_InvalidQueue, "AudioQueueStart failed");
    });
    if (!ok) running_ = false;
}

void AQRecorder::startWithFile(const std::string& filePath) {
    const bool ok = reported([&] {
        fileName_ = lastComponent(filePath);
        createFileAndBuffers(filePath);
        running_ = true;
        throwIfError(queue_->start(), "AudioQueueStart failed");
    });
    if (!ok) running_ = false;
}

bool AQRecorder::stop() {
    return reported([&] {
        running_ = false;
        if (!queue_) throwIfError(dev::kAudioQueueErr_InvalidQueue, "AudioQueueStop failed");
        throwIfError(queue_->stop(true), "AudioQueueStop failed");
        copyCookieToFile();
        throwIfError(queue_->dispose(true), "AudioQueueDispose failed");
        queueDisposed_ = true;
        if (recordFile_) {
            const std::int32_t status = recordFile_->close();
            recordFile_.reset();
            throwIfError(status, "AudioFileClose failed");
        }
    });
}

bool AQRecorder::pause() {
    return reported([&] {
        running_ = false;
        throwIfError(queue_ ? queue_->pause() : dev::kAudioQueueErr_InvalidQueue, "AudioQueuePause failed");
    });
}

bool AQRecorder::resume() {
    const bool ok = reported([&] {
        throwIfError(queue_ ? queue_->start() : dev::kAudioQueueErr_InvalidQueue, "AudioQueueResume failed");
        running_ = true;
    });
    if (!ok) running_ = false;
    return ok;
}

void AQRecorder::setMetering(bool on) {
    if (on == meteringEnabled_) return;
    meteringEnabled_ = on;
    if (on)
        channelLevels_.assign(recordFormat_.channelsPerFrame, {});
    else
        channelLevels_.clear();
    throwIfError(queue_ ? queue_->setLevelMetering(on) : dev::kAudioQueueErr_InvalidQueue, "couldn't enable metering");
}

const dev::AudioQueueLevelMeterState* AQRecorder::levelsForChannel(std::uint32_t index) {
    if (!meteringEnabled_ || !queue_ || channelLevels_.empty()) return nullptr;
    if (queue_->getCurrentLevelMeterDB(channelLevels_.data(), std::uint32_t(channelLevels_.size())) != 0) return nullptr;
    return index < channelLevels_.size() ? &channelLevels_[index] : nullptr;
}

double AQRecorder::currentTime() {
    if (!queue_ || queue_->createTimeline() != 0) return 0.0;
    dev::AudioTimeStamp t;
    if (queue_->getCurrentTime(t) != 0 || !(recordFormat_.sampleRate > 0)) return 0.0;
    return t.sampleTime / recordFormat_.sampleRate;
}
