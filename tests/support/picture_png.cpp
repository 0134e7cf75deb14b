#include "support/picture_png.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace test_support {
namespace {

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xff);
}

void put_chunk(std::vector<unsigned char>& out, const char* type,
               const std::vector<unsigned char>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

bool write_picture_png(const std::string& path, const console::Picture& picture) {
    using console::picture_height;
    using console::picture_width;
    std::vector<unsigned char> raw;
    raw.reserve(picture_height * (1 + picture_width * 3));
    for (int y = 0; y < picture_height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < picture_width; ++x) {
            const console::Rgb rgb = console::colour_table[picture[y * picture_width + x] & 15];
            raw.insert(raw.end(), {rgb.red, rgb.green, rgb.blue});
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put_u32(header, picture_width);
    put_u32(header, picture_height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace test_support
