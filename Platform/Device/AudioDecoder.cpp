/*
 * Turns the bytes of a sound file into float samples, with the channels of each frame side by
 * side. The format is chosen from the leading bytes, never from a file name. The WAVE, AIFF and
 * CAF paths read their headers into a PCMLayout and share one converter, while MP3 goes through
 * mpg123 and builds its result itself. Each path fills a local result and moves it to the caller
 * at the very end, so a failure returns false with a reason and leaves the caller's audio as it
 * was.
 */
#include "Device/AudioDecoder.h"

#include <mpg123.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "Device/CafFile.h"
#include "Device/ChunkReader.h"
#include "Foundation/FileManager.h"

namespace dev {
namespace {

using audio::Endian;

// 64 MiB, or 67,108,864 bytes; decodeAudioFile holds both the reported size and the read itself to
// it.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(64) << 20;
// Decoded MP3 may be many times its size; stop at ten minutes of 48 kHz stereo.
constexpr std::size_t kMaxDecodedSamples = std::size_t(48000) * 2 * 600;

// What a container's header says about its samples. The zero defaults fail convertPCM's checks, so
// a layout that was never filled in cannot pass as a real one.
struct PCMLayout {
    double sampleRate = 0;
    int channels = 0;
    int bits = 0;
    bool isFloat = false;
    bool isSigned = true;
    Endian endian = Endian::Little;
};

// Returns false so that a caller can set the reason and leave in one statement.
bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Converts packed linear PCM frames; `frames` caps the count the header declared (0: all there are).
bool convertPCM(const std::uint8_t* data, std::size_t size, const PCMLayout& f, std::size_t declaredFrames,
                PCMAudio& out, std::string& error) {
    if (f.channels < 1 || f.channels > 16) return fail(error, "unsupported channel count " + std::to_string(f.channels));
    // Written as a negated range so that a NaN rate, which fails every comparison, is refused too.
    if (!(f.sampleRate >= 1 && f.sampleRate <= 768000)) return fail(error, "unsupported sample rate");
    bool intOk = !f.isFloat && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    bool floatOk = f.isFloat && (f.bits == 32 || f.bits == 64);
    if (!intOk && !floatOk) return fail(error, "unsupported sample format of " + std::to_string(f.bits) + " bits");
    std::size_t bytesPerSample = std::size_t(f.bits / 8);
    std::size_t frameBytes = bytesPerSample * std::size_t(f.channels);
    // The division drops a partial frame at the end: 10 bytes of 16-bit stereo give 2 frames and
    // leave 2 bytes unread.
    std::size_t frames = size / frameBytes;
    // A declared count can only shorten the sound; one larger than the data holds is ignored, so
    // the loop never reads past the bytes.
    if (declaredFrames && declaredFrames < frames) frames = declaredFrames;
    if (frames == 0) return fail(error, "no samples");
    PCMAudio result;
    result.sampleRate = f.sampleRate;
    result.channels = f.channels;
    result.samples.resize(frames * std::size_t(f.channels));
    const std::uint8_t* p = data;
    for (float& s : result.samples) {
        if (f.isFloat) {
            if (f.bits == 32) {
                std::uint32_t bits = audio::readU32(p, f.endian);
                float v;
                std::memcpy(&v, &bits, sizeof v);
                // NaN and infinity become silence, so callers get finite samples only.
                s = std::isfinite(v) ? v : 0.0f;
            } else {
                std::uint64_t bits = audio::readU64(p, f.endian);
                double v;
                std::memcpy(&v, &bits, sizeof v);
                s = std::isfinite(v) ? float(v) : 0.0f;
            }
        } else if (f.bits == 8) {
            // Unsigned 8-bit sound is centred on 128: 0 becomes -1.0, 128 becomes 0 and 255
            // becomes about 0.992.
            s = f.isSigned ? float(std::int8_t(p[0])) / 128.0f : (float(p[0]) - 128.0f) / 128.0f;
        } else if (f.bits == 16) {
            s = float(std::int16_t(audio::readU16(p, f.endian))) / 32768.0f;
        } else if (f.bits == 24) {
            std::uint32_t v = f.endian == Endian::Big ? (std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2])
                                                      : (std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
            // Moves the 24-bit sign to the top bit, then shifts back down to spread it: 0xFFFFFF
            // becomes 0xFFFFFF00 and then -1, and 0x800000 becomes -8388608, which scales to -1.0.
            std::int32_t sv = std::int32_t(v << 8) >> 8;
            s = float(sv) / 8388608.0f;
        } else {
            // A 32-bit integer has more digits than a float keeps, so it is scaled in double and
            // rounded at the end. The largest positive value rounds to exactly 1.0.
            s = float(double(std::int32_t(audio::readU32(p, f.endian))) / 2147483648.0);
        }
        p += bytesPerSample;
    }
    out = std::move(result);
    return true;
}

// Walks the chunks until the first "data" chunk and converts that at once, so the format chunk has
// to come before it and anything after it is not read. The fixed header reads need at least 12
// bytes, which sniffAudioFormat has checked.
bool decodeWave(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error) {
    std::size_t riff = audio::readU32(data + 4, Endian::Little);
    std::size_t end = std::min(size, riff > size - 8 ? size : riff + 8);  // tolerate a too-large RIFF size
    audio::ChunkReader chunks(data + 12, end - 12, {Endian::Little, 4, true, false}, 12);
    audio::Chunk c;
    PCMLayout f;
    bool haveFormat = false;
    while (chunks.next(c)) {
        if (c.id == "fmt ") {
            if (c.size < 16) return fail(error, "format chunk cut short");
            std::uint16_t tag = audio::readU16(c.data, Endian::Little);
            // 0xFFFE marks the extensible layout, whose real format tag is the first two bytes of
            // the subformat field at offset 24. A chunk too short to hold it keeps 0xFFFE and is
            // refused on the next line.
            if (tag == 0xFFFE && c.size >= 26) tag = audio::readU16(c.data + 24, Endian::Little);
            // 1 is integer PCM and 3 is floating point.
            if (tag != 1 && tag != 3) return fail(error, "not linear PCM (format " + std::to_string(tag) + ")");
            f.channels = audio::readU16(c.data + 2, Endian::Little);
            f.sampleRate = audio::readU32(c.data + 4, Endian::Little);
            f.bits = audio::readU16(c.data + 14, Endian::Little);
            f.isFloat = tag == 3;
            // WAVE stores 8-bit samples unsigned and wider integers signed.
            f.isSigned = f.bits != 8;
            f.endian = Endian::Little;
            haveFormat = true;
        } else if (c.id == "data") {
            if (!haveFormat) return fail(error, "sample data before the format");
            return convertPCM(c.data, c.size, f, 0, out, error);
        }
    }
    // The loop ends both at the end of the chunks and on a malformed one; the reader's own reason
    // is preferred when it has one.
    return fail(error, chunks.error().empty() ? "no sample data" : chunks.error());
}

// Unlike the WAVE path, this reads every chunk before converting, because the common chunk may
// follow the sound chunk. A chunk error is therefore fatal here even when the sound was already
// found.
bool decodeAiff(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error) {
    bool aifc = std::memcmp(data + 8, "AIFC", 4) == 0;
    std::size_t form = audio::readU32(data + 4, Endian::Big);
    std::size_t end = std::min(size, form > size - 8 ? size : form + 8);
    audio::ChunkReader chunks(data + 12, end - 12, {Endian::Big, 4, true, false}, 12);
    audio::Chunk c;
    PCMLayout f;
    f.endian = Endian::Big;
    std::size_t frames = 0;
    bool haveFormat = false;
    const std::uint8_t* sound = nullptr;
    std::size_t soundSize = 0;
    while (chunks.next(c)) {
        if (c.id == "COMM") {
            // AIFC adds a four-byte compression type at offset 18, hence the longer minimum of 22.
            if (c.size < 18 || (aifc && c.size < 22)) return fail(error, "common chunk cut short");
            f.channels = audio::readU16(c.data, Endian::Big);
            frames = audio::readU32(c.data + 2, Endian::Big);
            // This may be an odd depth such as 12, which is rounded up to 16 below; the float
            // kinds of AIFC replace it with their own width.
            f.bits = audio::readU16(c.data + 6, Endian::Big);
            f.sampleRate = audio::readExtended80(c.data + 8);
            if (aifc) {
                std::string kind(reinterpret_cast<const char*>(c.data + 18), 4);
                // "sowt" is plain PCM with its bytes in little-endian order; the other kinds
                // accepted here stay big-endian.
                if (kind == "sowt") f.endian = Endian::Little;
                else if (kind == "fl32" || kind == "FL32") f.isFloat = true, f.bits = 32;
                else if (kind == "fl64" || kind == "FL64") f.isFloat = true, f.bits = 64;
                else if (kind != "NONE") return fail(error, "compressed AIFC (" + kind + ")");
            }
            // Integer samples are stored in whole bytes, left-justified.
            if (!f.isFloat) f.bits = (f.bits + 7) / 8 * 8;
            haveFormat = true;
        } else if (c.id == "SSND") {
            if (c.size < 8) return fail(error, "sound chunk cut short");
            std::size_t skip = audio::readU32(c.data, Endian::Big);
            // The size was checked to be at least 8, so the subtraction cannot wrap, and an offset
            // beyond the chunk is refused before a pointer is made from it.
            if (skip > c.size - 8) return fail(error, "sound data offset past its chunk");
            sound = c.data + 8 + skip;
            soundSize = c.size - 8 - skip;
        }
    }
    if (!chunks.error().empty()) return fail(error, chunks.error());
    if (!haveFormat) return fail(error, "no common chunk");
    if (!sound) return fail(error, "no sound data");
    // Zero has to be stopped here, since convertPCM takes a declared count of 0 to mean every
    // frame in the data.
    if (frames == 0) return fail(error, "no samples");
    return convertPCM(sound, soundSize, f, frames, out, error);
}

bool decodeCaf(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error) {
    caf::File file;
    if (!caf::read(data, size, file, error)) return false;
    const caf::Description& d = file.description;
    if (d.formatID != caf::kFormatLinearPCM) return fail(error, "CAF data is not linear PCM");
    // Accepts only tightly packed frames, one to a packet. 16-bit stereo needs 2 * 2 = 4 bytes;
    // 24-bit stereo kept in 32-bit slots has 8 instead of 6 and is refused.
    if (d.framesPerPacket != 1 || d.channelsPerFrame == 0 || d.bitsPerChannel == 0 ||
        d.bytesPerPacket != d.channelsPerFrame * ((d.bitsPerChannel + 7) / 8))
        return fail(error, "CAF linear PCM of an unsupported packing");
    PCMLayout f;
    f.sampleRate = d.sampleRate;
    // Capped before the cast so that a huge count cannot turn negative as an int; 1000 is still
    // far beyond what convertPCM accepts, so it is refused there.
    f.channels = int(std::min<std::uint32_t>(d.channelsPerFrame, 1000));
    f.bits = int(std::min<std::uint32_t>(d.bitsPerChannel, 1000));
    f.isFloat = d.formatFlags & caf::kFlagIsFloat;
    f.endian = (d.formatFlags & caf::kFlagIsLittleEndian) ? Endian::Little : Endian::Big;
    return convertPCM(file.audioData, file.audioSize, f, 0, out, error);
}

// Feeds the whole stream to mpg123 in one piece, then reads decoded blocks until it has no more to
// give.
bool decodeMp3(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return fail(error, "the MP3 decoder cannot start");
    // Frees the handle on every return below, including the early failures.
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the decoder's accepted formats, then allows 32-bit float alone at each rate it
    // supports, so the samples can be copied straight into the result.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh) != MPG123_OK || mpg123_feed(mh, data, size) != MPG123_OK)
        return fail(error, "the MP3 decoder refused the data");
    PCMAudio result;
    std::vector<unsigned char> buffer(1 << 16);
    while (true) {
        std::size_t done = 0;
        int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate <= 0)
                return fail(error, "unexpected MP3 output format");
            // A repeated notice of the same format is harmless, but a result holds one rate and
            // channel count, so a real change ends the decoding. Zero channels means no format has
            // been seen yet.
            if (result.channels && (result.channels != channels || result.sampleRate != double(rate)))
                return fail(error, "MP3 format changes mid-stream");
            result.channels = channels;
            result.sampleRate = double(rate);
        }
        // Samples can arrive together with a status other than OK, so they are stored before the
        // status is judged.
        if (done) {
            if (!result.channels) return fail(error, "MP3 samples before a format");
            std::size_t n = done / sizeof(float);
            // Checked before growing the buffer. The limit counts samples, not time: 57,600,000
            // floats are ten minutes of 48 kHz stereo but twenty of mono.
            if (result.samples.size() + n > kMaxDecodedSamples) return fail(error, "MP3 too long");
            std::size_t at = result.samples.size();
            result.samples.resize(at + n);
            std::memcpy(result.samples.data() + at, buffer.data(), n * sizeof(float));
        }
        // All the input was fed at the start, so a request for more means the end of the sound,
        // not an error.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return fail(error, std::string("MP3: ") + mpg123_strerror(mh));
    }
    if (result.frames() == 0) return fail(error, "no MP3 frames");
    result.samples.resize(result.frames() * std::size_t(result.channels));
    for (float& s : result.samples)
        if (!std::isfinite(s)) s = 0;
    out = std::move(result);
    return true;
}

}  // namespace

// Each test checks the length before touching the bytes, so short or empty input comes out as
// Unknown. The WAVE and AIFF decoders rely on the 12 bytes required here.
AudioFormat sniffAudioFormat(const std::uint8_t* d, std::size_t n) {
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0) return AudioFormat::Wave;
    if (n >= 12 && std::memcmp(d, "FORM", 4) == 0 && (std::memcmp(d + 8, "AIFF", 4) == 0 || std::memcmp(d + 8, "AIFC", 4) == 0))
        return AudioFormat::Aiff;
    if (n >= 8 && std::memcmp(d, "caff", 4) == 0) return AudioFormat::Caf;
    if (n >= 3 && std::memcmp(d, "ID3", 3) == 0) return AudioFormat::Mp3;
    // An MPEG frame with no tag before it: eleven set sync bits and a layer field that is not
    // zero. FF FB passes, while FF F1, as AAC streams begin, has layer bits 00 and does not.
    if (n >= 4 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0 && (d[1] & 0x06) != 0) return AudioFormat::Mp3;
    return AudioFormat::Unknown;
}

// Clears the old reason first, so after a success the error is not left over from an earlier call.
bool decodeAudio(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error) {
    error.clear();
    switch (sniffAudioFormat(data, size)) {
    case AudioFormat::Wave: return decodeWave(data, size, out, error);
    case AudioFormat::Aiff: return decodeAiff(data, size, out, error);
    case AudioFormat::Caf: return decodeCaf(data, size, out, error);
    case AudioFormat::Mp3: return decodeMp3(data, size, out, error);
    case AudioFormat::Unknown: break;
    }
    return fail(error, "not a sound file this player knows (WAVE, AIFF, CAF or MP3)");
}

bool decodeAudio(const std::vector<std::uint8_t>& bytes, PCMAudio& out, std::string& error) {
    return decodeAudio(bytes.data(), bytes.size(), out, error);
}

bool decodeAudioFile(const std::string& path, PCMAudio& out, std::string& error) {
    if (fnd::FileManager::fileSize(path) > kMaxFileBytes) return fail(error, "sound file too large: " + path);
    // The limit is given again because the file may have grown since its size was asked for.
    auto bytes = fnd::FileManager::readFile(path, kMaxFileBytes);
    if (!bytes) return fail(error, "cannot read " + path);
    return decodeAudio(*bytes, out, error);
}

}  // namespace dev
