// The test suites take many screenshots and every timed start ends with one, so they are
// written for speed: zlib's fastest level and no row filter. On a 540 x 960 frame that
// took about 7 ms where SDL_image's default took 37, for a file about a fifth larger;
// the row filters and zlib's RLE cost more time than they saved in bytes.

#include "hosts/sdl/png_file.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wr {

namespace {

constexpr int kZlibLevel = 1;
constexpr int kRowFilter = PNG_FILTER_NONE;
constexpr size_t kDeflateBuffer = 64 * 1024;

// libpng reports errors by jumping back to the setjmp below; its message is kept in
// the string given as the error pointer, and nothing is printed.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}
// stdio's own write, with the system's reason when it fails (a full disk, a closed pipe).
void writeToFile(png_structp png, png_bytep bytes, size_t length) {
    if (std::fwrite(bytes, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, std::strerror(errno));
}
void flushFile(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) png_error(png, std::strerror(errno));
}

// Writes the rows to FILE. Kept free of C++ objects, since a libpng error jumps straight
// out of the libpng calls and past any destructor.
bool encodePng(std::FILE* file, const void* pixels, int width, int height, int pitch, std::string& message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) {
        message = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) message = "libpng cannot start";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeToFile, flushFile);
    png_set_compression_level(png, kZlibLevel);
    png_set_compression_buffer_size(png, kDeflateBuffer);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // An ARGB word is B, G, R, A in memory on a little-endian machine, A, R, G, B on a big one.
    if constexpr (std::endian::native == std::endian::little)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    auto* row = static_cast<png_const_bytep>(pixels);
    for (int y = 0; y < height; ++y, row += pitch) png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeArgbPng(const std::string& path, const void* pixels, int width, int height, int pitch, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string message;
    bool written = encodePng(file, pixels, width, height, pitch, message);
    // A full disk may only show when the last buffered bytes go out.
    if (written && std::fflush(file) != 0) {
        message = std::strerror(errno);
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        message = std::strerror(errno);
        written = false;
    }
    if (!written) error = "cannot write " + path + ": " + message;
    return written;
}

}  // namespace wr
