// The browser build converts no character sets. The one caller of iconv is SDL_mixer's
// reader of music tags (through SDL_iconv_string), for the ID3 tags of music files the
// game never plays, and libc's iconv would bring its legacy CJK tables into the download
// (about 170 KB of the WebAssembly). These take its place and convert nothing, as an iconv
// that has none of the asked character sets does: the tag's text is dropped.

#include <cerrno>
#include <iconv.h>

extern "C" {

iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t, char**, size_t*, char**, size_t*) {
    errno = EBADF;
    return static_cast<size_t>(-1);
}

int iconv_close(iconv_t) { return 0; }

}  // extern "C"
