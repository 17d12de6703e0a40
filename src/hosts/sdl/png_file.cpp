// The test suites take many screenshots and every timed start ends with one, so they are
// written for speed: the rows unfiltered, squeezed in one pass by libdeflate's fastest
// level into one IDAT chunk. On the title's 540 x 960 frame that takes about 3 ms where
// libpng over zlib's fastest level took 4.5 (and SDL_image's default 37), and the file is
// smaller; row filters cost more time than they saved in bytes.

#include "hosts/sdl/png_file.h"

#include <libdeflate.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace wr {

namespace {

constexpr int kDeflateLevel = 1;

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk around DATA: its length, TYPE, the data and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t length) {
    putBigEndian(out, static_cast<uint32_t>(length));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    putBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, length + 4));
}

// Buffers left uninitialised: of the room for the compressed bytes, only what they fill
// is ever touched, and so given pages.
struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    explicit Bytes(size_t n) : data(new uint8_t[n]), size(n) {}
};

// The PNG's scanlines: each row a filter byte (none) and its pixels as R, G, B, A.
Bytes scanlines(const void* pixels, int width, int height, int pitch) {
    const size_t rowBytes = 1 + size_t(width) * 4;
    Bytes lines(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
        uint8_t* to = lines.data.get() + size_t(y) * rowBytes;
        *to++ = 0;
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            uint32_t argb;  // a word, whatever the machine's byte order
            std::memcpy(&argb, from, 4);
            to[0] = static_cast<uint8_t>(argb >> 16);
            to[1] = static_cast<uint8_t>(argb >> 8);
            to[2] = static_cast<uint8_t>(argb);
            to[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return lines;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The whole file in memory, or empty with MESSAGE set.
std::vector<uint8_t> encodePng(const void* pixels, int width, int height, int pitch, std::string& message) {
    const Bytes lines = scanlines(pixels, width, height, pitch);
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor) {
        message = "out of memory";
        return {};
    }
    Bytes squeezed(libdeflate_zlib_compress_bound(compressor.get(), lines.size));
    const size_t length = libdeflate_zlib_compress(compressor.get(), lines.data.get(), lines.size, squeezed.data.get(),
                                                   squeezed.size);
    if (length == 0 || length > INT32_MAX) {
        message = "the picture cannot be compressed";
        return {};
    }
    std::vector<uint8_t> file;
    file.reserve(length + 64);
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    file.insert(file.end(), std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // 8 bits a channel, RGBA, deflate, the standard filters, not interlaced.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", squeezed.data.get(), length);
    putChunk(file, "IEND", nullptr, 0);
    return file;
}

}  // namespace

bool writeArgbPng(const std::string& path, const void* pixels, int width, int height, int pitch, std::string& error) {
    std::string message;
    if (width <= 0 || height <= 0 || pitch < width * 4) message = "not a picture (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    const std::vector<uint8_t> png = message.empty() ? encodePng(pixels, width, height, pitch, message) : std::vector<uint8_t>{};
    if (png.empty()) {
        error = "cannot write " + path + ": " + message;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // A full disk may only show when the last buffered bytes go out.
    if (written && std::fflush(file) != 0) written = false;
    if (!written) message = std::strerror(errno);
    if (std::fclose(file) != 0 && written) {
        message = std::strerror(errno);
        written = false;
    }
    if (!written) error = "cannot write " + path + ": " + message;
    return written;
}

}  // namespace wr
