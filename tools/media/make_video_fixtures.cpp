// Writes the small videos the photo-library and video-reader tests use (tests/fixtures/media/):
// MPEG-4 part 2 pictures of a moving gradient in the containers a phone's library holds, each of a
// duration its name gives, one of them turned a quarter by its display matrix. With a second folder,
// also the video fuzz target's seeds of odd sizes, whose converted rows the scaler pads past the
// picture's width (one frame each).
//   video-fixturegen tests/fixtures/media [fuzz/corpus/video]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

namespace {

void check(int rc, const char* what) {
    if (rc < 0) {
        std::fprintf(stderr, "video-fixturegen: %s failed (%d)\n", what, rc);
        std::exit(1);
    }
}

// `frames` pictures at `fps` of `width` x `height`; `quarterTurn` adds a display matrix that shows
// the picture turned 90 degrees clockwise.
void write(const std::string& path, const char* format, int width, int height, int fps, int frames, bool quarterTurn) {
    AVFormatContext* out = nullptr;
    check(avformat_alloc_output_context2(&out, nullptr, format, path.c_str()), "output");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) check(-1, "MPEG-4 encoder");
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->gop_size = fps;
    enc->bit_rate = 100000;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // No time or encoder text of this run goes into the files, so they come out the same each time.
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    out->flags |= AVFMT_FLAG_BITEXACT;
    check(avcodec_open2(enc, codec, nullptr), "encoder");
    check(avcodec_parameters_from_context(st->codecpar, enc), "parameters");
    st->time_base = enc->time_base;
    if (quarterTurn) {
        auto* matrix = reinterpret_cast<std::int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
        // The matrix a phone writes for a video shot upright (0 1 / -1 0): shown turned clockwise.
        av_display_rotation_set(matrix, 90);
    }
    check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    check(avformat_write_header(out, nullptr), "header");

    AVFrame* frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame, 0), "frame");
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            if (pkt->duration == 0) pkt->duration = 1;  // one frame, so the last one counts too
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            check(av_interleaved_write_frame(out, pkt), "write");
        }
    };
    for (int i = 0; i < frames; ++i) {
        check(av_frame_make_writable(frame), "writable");
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = std::uint8_t(x * 3 + y + i * 2);
        for (int y = 0; y < (height + 1) / 2; ++y)
            for (int x = 0; x < (width + 1) / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = std::uint8_t(64 + y * 2);  // a bluish top, reddish bottom
                frame->data[2][y * frame->linesize[2] + x] = std::uint8_t(96 + y * 4);
            }
        frame->pts = i;
        check(avcodec_send_frame(enc, frame), "encode");
        drain();
    }
    check(avcodec_send_frame(enc, nullptr), "flush");
    drain();
    check(av_write_trailer(out), "trailer");
    avio_closep(&out->pb);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: video-fixturegen FOLDER [SEED-FOLDER]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "video-fixturegen: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    write(dir + "/clip-2s.mp4", "mp4", 64, 48, 10, 20, false);
    write(dir + "/clip-3s-turned.mov", "mov", 64, 48, 10, 30, true);
    write(dir + "/clip-1.5s.avi", "avi", 48, 32, 10, 15, false);
    write(dir + "/clip-2.5s.mkv", "matroska", 48, 32, 20, 50, false);
    if (argc == 3) {
        const std::string seeds = argv[2];
        write(seeds + "/narrow-31x32.avi", "avi", 31, 32, 10, 1, false);   // kept at its size
        write(seeds + "/tall-48x742.mkv", "matroska", 48, 742, 10, 1, false);  // scaled to 2 x 32
    }
    return 0;
}
