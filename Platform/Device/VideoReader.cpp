#include "Device/VideoReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace dev {
namespace {

// The demuxers of the containers a phone's library holds; FFmpeg matches any of a demuxer's names.
constexpr const char* kFormats = "mov,mp4,avi,matroska,webm,mpeg,mpegts,flv,asf";
constexpr int kIoBufferSize = 64 * 1024;
// The first frame comes within the first packets of a playable video; garbled data that never
// decodes to one is given up after this many.
constexpr int kMaxPacketsForFrame = 2000;
// The alignment of the rows handed to the scaler: that of its widest vector code.
constexpr int kScalerAlign = 64;
constexpr AVPixelFormat kBitmapFormat = std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Nested files (playlists, references, segment lists) are never opened.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

struct Source {
    VideoReader::ReadFunction read;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    int fd = -1;
    ~Source() {
        if (fd >= 0) ::close(fd);
    }
};

int readPacket(void* opaque, std::uint8_t* buf, int length) {
    auto* s = static_cast<Source*>(opaque);
    if (length <= 0) return 0;
    if (s->pos >= s->size) return AVERROR_EOF;
    const std::size_t want = std::size_t(std::min<std::uint64_t>(std::uint64_t(length), s->size - s->pos));
    const long n = s->read(s->pos, buf, want);
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    s->pos += std::uint64_t(n);
    return int(n);
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<Source*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return std::int64_t(s->size);
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(s->pos) : whence == SEEK_END ? std::int64_t(s->size) : -1;
    if (base < 0) return -1;
    // Offsets beyond the bytes are refused rather than read as an end.
    if (offset > std::numeric_limits<std::int64_t>::max() - base) return -1;
    const std::int64_t to = base + offset;
    if (to < 0 || std::uint64_t(to) > s->size) return -1;
    s->pos = std::uint64_t(to);
    return to;
}

// Turns a picture by a quarter, half or three quarters, clockwise.
Bitmap turned(const Bitmap& b, int quarters) {
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0 || b.empty()) return b;
    Bitmap out;
    const bool swap = quarters % 2 == 1;
    out.width = swap ? b.height : b.width;
    out.height = swap ? b.width : b.height;
    out.pixels.resize(b.pixels.size());
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            int tx = x, ty = y;
            if (quarters == 1) tx = b.height - 1 - y, ty = x;
            if (quarters == 2) tx = b.width - 1 - x, ty = b.height - 1 - y;
            if (quarters == 3) tx = y, ty = b.width - 1 - x;
            out.pixels[std::size_t(ty) * std::size_t(out.width) + std::size_t(tx)] =
                b.pixels[std::size_t(y) * std::size_t(b.width) + std::size_t(x)];
        }
    return out;
}

}  // namespace

struct VideoReader::Impl {
    std::unique_ptr<Source> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    const AVCodec* decoder = nullptr;
    int stream = -1;
    int quarters = 0;  // clockwise turns that show the picture upright

    ~Impl() {
        if (format) avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    bool openInput() {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer) return false;
        io = avio_alloc_context(buffer, kIoBufferSize, 0, source.get(), readPacket, nullptr, seekSource);
        if (!io) {
            av_free(buffer);
            return false;
        }
        format = avformat_alloc_context();
        if (!format) return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuseNestedOpen;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kFormats, 0);
        // On failure avformat_open_input frees the context itself.
        const int rc = avformat_open_input(&format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (rc < 0) {
            format = nullptr;
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* st = format->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
            const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
            if (!codec || !acceptablePictureSize(st->codecpar->width, st->codecpar->height)) continue;
            stream = int(i), decoder = codec;
            break;
        }
        if (stream < 0) return false;
        std::size_t sideSize = 0;
        const std::uint8_t* matrix =
            av_stream_get_side_data(format->streams[stream], AV_PKT_DATA_DISPLAYMATRIX, &sideSize);
        if (matrix && sideSize >= 9 * sizeof(std::int32_t)) {
            const double ccw = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
            if (std::isfinite(ccw)) quarters = int(((std::lround(-ccw / 90.0) % 4) + 4) % 4);
        }
        return true;
    }

    // The frame shown at `seconds` (the last one that starts at or before it; the first frame for
    // 0 or a time before the first).
    std::optional<Bitmap> decodeAt(double seconds, int maxSide) {
        AVStream* st = format->streams[stream];
        AVCodecContext* ctx = avcodec_alloc_context3(decoder);
        if (!ctx) return std::nullopt;
        struct Free {
            AVCodecContext** c;
            AVPacket* p = av_packet_alloc();
            AVFrame* f = av_frame_alloc();
            AVFrame* kept = av_frame_alloc();
            ~Free() {
                av_frame_free(&kept);
                av_frame_free(&f);
                av_packet_free(&p);
                avcodec_free_context(c);
            }
        } held{&ctx};
        if (!held.p || !held.f || !held.kept || avcodec_parameters_to_context(ctx, st->codecpar) < 0) return std::nullopt;
        ctx->thread_count = 1;
        av_opt_set_int(ctx, "max_pixels", 40'000'000, 0);
        if (avcodec_open2(ctx, decoder, nullptr) < 0) return std::nullopt;
        const double base = st->time_base.den > 0 ? av_q2d(st->time_base) : 0;
        const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const bool first = !(seconds > 0) || base <= 0;
        const std::int64_t target = first ? start : start + std::int64_t(seconds / base);
        if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0) avio_seek(format->pb, 0, SEEK_SET);
        bool have = false, done = false, flushed = false;
        // Takes a decoded frame: the first always; then, for a later time, each frame that still
        // starts at or before it, until one starts after it.
        auto take = [&]() {
            const std::int64_t ts = held.f->best_effort_timestamp;
            const bool after = !first && ts != AV_NOPTS_VALUE && ts > target;
            if (have && after) {
                done = true;
                return;
            }
            av_frame_unref(held.kept);
            av_frame_move_ref(held.kept, held.f);
            have = true;
            done = first || after;
        };
        for (int packets = 0; !done && !flushed && packets < kMaxPacketsForFrame; ++packets) {
            const int rc = av_read_frame(format, held.p);
            if (rc < 0) {
                avcodec_send_packet(ctx, nullptr);  // the end: what the decoder holds comes out
                flushed = true;
            } else {
                const bool ours = held.p->stream_index == stream;
                if (ours) avcodec_send_packet(ctx, held.p);
                av_packet_unref(held.p);
                if (!ours) continue;
            }
            while (!done) {
                const int got = avcodec_receive_frame(ctx, held.f);
                if (got != 0) break;
                take();
            }
        }
        if (!have) return std::nullopt;
        AVFrame* frame = held.kept;
        if (!acceptablePictureSize(frame->width, frame->height) || frame->format < 0) return std::nullopt;
        int w = frame->width, h = frame->height;
        if (maxSide > 0) {
            const double f = std::min(1.0, double(maxSide) / std::max(w, h));
            w = std::max(1, int(w * f + 0.5)), h = std::max(1, int(h * f + 0.5));
        }
        SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                         kBitmapFormat, SWS_AREA, nullptr, nullptr, nullptr);
        if (!sws) return std::nullopt;
        // The scaler's vector code writes whole blocks of pixels, past a row's last pixel and so past
        // the end of a picture whose rows are packed: it gets rows of an aligned stride in a buffer
        // sized for them (with FFmpeg's padding), and the pixels are copied out row by row.
        const int stride = FFALIGN(w * 4, kScalerAlign);
        const std::size_t bytes = std::size_t(stride) * std::size_t(h) + AV_INPUT_BUFFER_PADDING_SIZE;
        std::unique_ptr<std::uint8_t, decltype(&av_free)> scaled(static_cast<std::uint8_t*>(av_malloc(bytes)), &av_free);
        if (!scaled) {
            sws_freeContext(sws);
            return std::nullopt;
        }
        std::uint8_t* dst[4] = {scaled.get(), nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sws_freeContext(sws);
        if (rows != h) return std::nullopt;
        Bitmap b;
        b.width = w, b.height = h;
        b.pixels.resize(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&b.pixels[std::size_t(y) * std::size_t(w)], scaled.get() + std::size_t(y) * std::size_t(stride), std::size_t(w) * 4);
        for (auto& p : b.pixels) p |= 0xFF000000u;  // video pictures are opaque
        return turned(b, quarters);
    }
};

VideoReader::VideoReader(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
VideoReader::~VideoReader() = default;

std::unique_ptr<VideoReader> VideoReader::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        ::close(fd);
        return nullptr;
    }
    auto read = [fd](std::uint64_t offset, void* out, std::size_t length) -> long {
        const ssize_t n = ::pread(fd, out, length, off_t(offset));
        return n < 0 ? -1 : long(n);
    };
    auto impl = std::make_unique<Impl>();
    impl->source = std::make_unique<Source>();
    impl->source->read = read;
    impl->source->size = std::uint64_t(size);
    impl->source->fd = fd;
    quietLibraries();
    if (!impl->openInput()) return nullptr;
    return std::unique_ptr<VideoReader>(new VideoReader(std::move(impl)));
}

std::unique_ptr<VideoReader> VideoReader::open(ReadFunction read, std::uint64_t size) {
    if (!read) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->source = std::make_unique<Source>();
    impl->source->read = std::move(read);
    impl->source->size = size;
    quietLibraries();
    if (!impl->openInput()) return nullptr;
    return std::unique_ptr<VideoReader>(new VideoReader(std::move(impl)));
}

double VideoReader::duration() const {
    const AVFormatContext* f = d_->format;
    if (f->duration != AV_NOPTS_VALUE && f->duration >= 0) return double(f->duration) / AV_TIME_BASE;
    const AVStream* st = f->streams[d_->stream];
    if (st->duration != AV_NOPTS_VALUE && st->duration >= 0 && st->time_base.den > 0)
        return double(st->duration) * av_q2d(st->time_base);
    return std::numeric_limits<double>::quiet_NaN();
}

int VideoReader::width() const {
    const AVCodecParameters* p = d_->format->streams[d_->stream]->codecpar;
    return d_->quarters % 2 ? p->height : p->width;
}

int VideoReader::height() const {
    const AVCodecParameters* p = d_->format->streams[d_->stream]->codecpar;
    return d_->quarters % 2 ? p->width : p->height;
}

std::optional<Bitmap> VideoReader::firstFrame(int maxSide) { return d_->decodeAt(0, maxSide); }

std::optional<Bitmap> VideoReader::frameAt(double seconds, int maxSide) { return d_->decodeAt(seconds, maxSide); }

}  // namespace dev
