// Writes the small JPEG files the vault's container tests use (tests/fixtures/vault/):
//   jfif-small.jpg        JFIF (FF D8 FF E0), start-of-scan well before byte 1024, body past it
//   exif-long-header.jpg  Exif (FF D8 FF E1) with a 4000-byte APP1, start-of-scan far past 1024
// and prints, for each, the offset just past its first FF DA pair.
// Build and run: g++ -std=c++20 make_jpeg_fixtures.cpp -ljpeg -o /tmp/mk && /tmp/mk tests/fixtures/vault
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

static void write(const std::string& path, bool exif) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(1);
    jpeg_stdio_dest(&c, f);
    const unsigned width = 48, height = 32;
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    c.write_JFIF_header = exif ? FALSE : TRUE;
    jpeg_start_compress(&c, TRUE);
    if (exif) {
        std::vector<unsigned char> app1 = {'E', 'x', 'i', 'f', 0, 0};
        for (int i = 0; i < 4000; ++i) app1.push_back(static_cast<unsigned char>(i * 7));
        jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    }
    std::vector<unsigned char> row(width * 3);
    unsigned noise = 12345;
    while (c.next_scanline < c.image_height) {
        for (unsigned x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;  // texture, so the scan is a few kilobytes
            row[3 * x] = static_cast<unsigned char>(x * 5 + (noise >> 24) % 64);
            row[3 * x + 1] = static_cast<unsigned char>(c.next_scanline * 7);
            row[3 * x + 2] = 128;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);

    f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes;
    for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(ch));
    std::fclose(f);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            std::printf("%s: %zu bytes, start-of-scan ends at %zu\n", path.c_str(), bytes.size(), i + 2);
            break;
        }
}

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    write(dir + "/jfif-small.jpg", false);
    write(dir + "/exif-long-header.jpg", true);
}
