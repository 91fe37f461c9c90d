/*
 * Holds one process-wide microphone setting behind a mutex and computes samples from it on
 * request. The simulate calls replace the whole setting through setSource, which also tells the
 * audio session when a microphone appears or goes. Reading copies the setting under the lock and
 * computes outside it. No read position is kept here: the caller passes its frame number, so
 * several readers can each be at their own place.
 */
#include "Device/Microphone.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "Device/AudioDecoder.h"
#include "Device/AudioSession.h"

namespace dev {

namespace {
struct MicrophoneState {
    std::mutex mu;
    Microphone::Source source = Microphone::Source::Silence;
    double hertz = 0;
    // Shared so that a reader keeps its samples while the source changes under it.
    std::shared_ptr<const PCMAudio> sound;  // mono
};

MicrophoneState& microphoneState() {
    static MicrophoneState s;
    return s;
}

void setSource(Microphone::Source source, double hertz, std::shared_ptr<const PCMAudio> sound) {
    bool was, now;
    {
        MicrophoneState& s = microphoneState();
        std::lock_guard g(s.mu);
        was = s.source != Microphone::Source::None;
        s.source = source;
        s.hertz = hertz;
        s.sound = std::move(sound);
        now = s.source != Microphone::Source::None;
    }
    // Told after the lock is released, so a listener that asks for the source on this thread does
    // not lock the mutex twice. Going from Tone to File tells nothing, since a microphone was
    // there before and after.
    if (was != now) AudioSession::sharedInstance().notifyInputAvailability(now);
}
}  // namespace

void Microphone::simulateSilence() { setSource(Source::Silence, 0, nullptr); }

void Microphone::simulateTone(double hertz) { setSource(Source::Tone, hertz, nullptr); }

void Microphone::simulateNone() { setSource(Source::None, 0, nullptr); }

bool Microphone::simulateFile(const std::string& path, std::string& error) {
    PCMAudio sound;
    if (!decodeAudioFile(path, sound, error)) return false;
    if (sound.frames() == 0) {
        error = "no sound in the file";
        return false;
    }
    auto mono = std::make_shared<PCMAudio>();
    mono->sampleRate = sound.sampleRate;
    mono->channels = 1;
    mono->samples.resize(sound.frames());
    const std::size_t ch = std::size_t(sound.channels);
    // Samples are interleaved: with two channels, frame 3 is the mean of samples 6 and 7.
    for (std::size_t f = 0; f < mono->samples.size(); ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < ch; ++c) sum += sound.samples[f * ch + c];
        mono->samples[f] = sum / float(ch);
    }
    setSource(Source::File, 0, std::move(mono));
    return true;
}

Microphone::Source Microphone::source() {
    std::lock_guard g(microphoneState().mu);
    return microphoneState().source;
}

bool Microphone::isAvailable() { return source() != Source::None; }

void Microphone::read(double sampleRate, std::int64_t startFrame, float* out, std::size_t frames) {
    Source source;
    double hertz;
    std::shared_ptr<const PCMAudio> sound;
    {
        MicrophoneState& s = microphoneState();
        std::lock_guard g(s.mu);
        source = s.source;
        hertz = s.hertz;
        sound = s.sound;
    }
    if (source == Source::Tone && sampleRate > 0) {
        // The phase from the frame number alone, so that buffers join without a click.
        const double step = hertz / sampleRate;
        for (std::size_t i = 0; i < frames; ++i) {
            const double cycles = double(startFrame + std::int64_t(i)) * step;
            // Only the fraction of the cycle reaches the sine, so its argument stays small however
            // late the frame: 2.25 cycles become 0.25, the crest, which gives 0.5.
            out[i] = float(0.5 * std::sin(2 * std::numbers::pi * (cycles - std::floor(cycles))));
        }
        return;
    }
    if (source == Source::File && sound && sampleRate > 0) {
        // Linear interpolation between the file's samples; past its end, silence.
        const auto& in = sound->samples;
        // File frames per output frame: a 22050 Hz file read at 44100 Hz gives 0.5, so output
        // frame 3 lies at 1.5, halfway between samples 1 and 2.
        const double ratio = sound->sampleRate / sampleRate;
        for (std::size_t i = 0; i < frames; ++i) {
            const double at = double(startFrame + std::int64_t(i)) * ratio;
            const auto k = std::size_t(at);
            if (at < 0 || k >= in.size()) {
                out[i] = 0;
                continue;
            }
            // The last sample has no successor, so it slopes towards 0.
            const float a = in[k], b = k + 1 < in.size() ? in[k + 1] : 0.0f;
            out[i] = a + float(at - double(k)) * (b - a);
        }
        return;
    }
    // Also reached by a tone or file when the rate is not above zero, so the buffer is filled in
    // every case.
    for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
}

}  // namespace dev
