// SDL_image on the desktop, loaded when the first picture is drawn from its file rather
// than with the game. It brings libtiff, libjpeg, libwebp and theirs, and a start whose
// pictures all come from the raster cache (the usual start) reads none: loading and
// relocating them was about 2 ms of it.
//
// The game calls SDL_image's functions by their own names; the few it uses are defined
// here, each opening the library once (IMG_Init only notes what to start it with) and
// passing the call on. A function added to the callers shows up as an undefined symbol
// at the link, to be added here. Without the library a picture cannot be read, with
// the reason as SDL's error, as for a broken file. The browser links SDL_image in.

#ifndef __EMSCRIPTEN__

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

namespace wr {
namespace {

constexpr const char* kImageLibrary = "libSDL2_image-2.0.so.0";

struct ImageLibrary {
    decltype(&IMG_Init) init = nullptr;
    decltype(&IMG_Quit) quit = nullptr;
    decltype(&IMG_Load) load = nullptr;
    decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
    std::string missing;  // why it could not be loaded; empty once it is
};

std::mutex guard;
bool tried = false;  // to open the library
ImageLibrary library;
int initFlags = 0;  // what IMG_Init was asked for before the library was opened

bool opened() { return tried && library.missing.empty(); }

// The library, opened on the first call (never unloaded); null, with SDL's error set to
// the reason, when it cannot be. Called with the guard held.
const ImageLibrary* image() {
    if (!tried) {
        tried = true;
        void* handle = dlopen(kImageLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            library.missing = std::string("no ") + kImageLibrary + ": " + dlerror();
        } else {
            auto find = [&](auto& call, const char* name) {
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(handle, name));
                if (!call && library.missing.empty()) library.missing = std::string(kImageLibrary) + " has no " + name;
            };
            find(library.init, "IMG_Init");
            find(library.quit, "IMG_Quit");
            find(library.load, "IMG_Load");
            find(library.loadSizedSvg, "IMG_LoadSizedSVG_RW");
            if (library.missing.empty() && initFlags) library.init(initFlags);
        }
    }
    if (!library.missing.empty()) {
        SDL_SetError("%s", library.missing.c_str());
        return nullptr;
    }
    return &library;
}

}  // namespace
}  // namespace wr

extern "C" {

int IMG_Init(int flags) {
    std::lock_guard lock(wr::guard);
    if (wr::opened()) return wr::library.init(flags);
    wr::initFlags |= flags;
    return flags;  // started when the library is opened; a failure shows at the first picture
}

void IMG_Quit() {
    std::lock_guard lock(wr::guard);
    if (wr::opened()) wr::library.quit();
    wr::initFlags = 0;
}

SDL_Surface* IMG_Load(const char* file) {
    std::lock_guard lock(wr::guard);
    const wr::ImageLibrary* image = wr::image();
    return image ? image->load(file) : nullptr;
}

SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    std::lock_guard lock(wr::guard);
    const wr::ImageLibrary* image = wr::image();
    return image ? image->loadSizedSvg(src, width, height) : nullptr;
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
