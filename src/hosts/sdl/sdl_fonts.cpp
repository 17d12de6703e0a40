#include "hosts/sdl/sdl_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/safe_files.h"
#include "raster/raster_cache.h"

namespace wr {

static_assert(SdlFonts::kHinting == TTF_HINTING_NONE);

// A font file mapped once for all the sizes it is opened at: each open read it by some
// three hundred small seeks and reads.
struct SdlFonts::File {
    void* bytes = nullptr;
    size_t size = 0;
    File(void* b, size_t n) : bytes(b), size(n) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { ::munmap(bytes, size); }
};

void SdlFonts::FontCloser::operator()(TTF_Font* font) const { TTF_CloseFont(font); }

SdlFonts::SdlFonts(std::string regular, std::string bold, Log& log)
    : regular_(std::move(regular)), bold_(std::move(bold)), log_(log) {}
SdlFonts::~SdlFonts() = default;

// One face a file, set to each size as a text asks for it: opening a face reads the
// file's tables and builds its shaper, which for the UI font cost more than drawing a
// label with it, and the title alone asks for six sizes.
TTF_Font* SdlFonts::font(int pixels, bool bold) {
    const std::string& path = bold ? bold_ : regular_;
    auto found = fonts_.find(path);
    if (found == fonts_.end()) {
        std::unique_ptr<TTF_Font, FontCloser> font;
        if (TTF_WasInit()) {
            const File* mapped = file(path);
            font.reset(mapped ? TTF_OpenFontRW(SDL_RWFromConstMem(mapped->bytes, static_cast<int>(mapped->size)), 1, pixels)
                              : TTF_OpenFont(path.c_str(), pixels));
        }
        if (font) TTF_SetFontHinting(font.get(), kHinting);
        if (!font && badFiles_.insert(path).second)
            log_.error("draw: font " + path + " cannot be opened (" + TTF_GetError() + "); its texts are not drawn");
        found = fonts_.emplace(path, Face{std::move(font), pixels}).first;
    }
    Face& face = found->second;
    TTF_Font* font = face.font.get();
    if (!font) return nullptr;
    if (face.pixels != pixels) {
        if (TTF_SetFontSize(font, pixels) != 0) return nullptr;
        face.pixels = pixels;
    }
    const int style = bold && bold_ == regular_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);
    return font;
}

void SdlFonts::close() { fonts_.clear(); }

const std::string& SdlFonts::identity() {
    if (!identity_.empty() || identityUnknown_) return identity_;
    // A font file begins with the list of its tables, each with its checksum: that list
    // and the file's length tell one font from another without reading it all (a start
    // that finds its texts kept opens no face), and are the same wherever the file lies
    // and whenever it was written (the browser writes its files at every start).
    for (const std::string* path : {&regular_, &bold_}) {
        const File* mapped = file(*path);
        if (!mapped) {  // opened by its path, if at all: nothing tells its content
            identityUnknown_ = true;
            identity_.clear();
            return identity_;
        }
        const size_t head = std::min<size_t>(mapped->size, 4096);
        char line[64];
        std::snprintf(line, sizeof line, "\t%zu\t%016llx\n", mapped->size,
                      static_cast<unsigned long long>(rasterHash(std::string_view(static_cast<const char*>(mapped->bytes), head))));
        identity_ += *path + line;
    }
    const SDL_version ttf = *TTF_Linked_Version();
    int ft[3] = {}, hb[3] = {};
    TTF_GetFreeTypeVersion(&ft[0], &ft[1], &ft[2]);
    TTF_GetHarfBuzzVersion(&hb[0], &hb[1], &hb[2]);
    char versions[96];
    std::snprintf(versions, sizeof versions, "SDL_ttf %d.%d.%d FreeType %d.%d.%d HarfBuzz %d.%d.%d hinting %d", ttf.major,
                  ttf.minor, ttf.patch, ft[0], ft[1], ft[2], hb[0], hb[1], hb[2], kHinting);
    identity_ += versions;
    return identity_;
}

// PATH's bytes, or null where it cannot be mapped (the font is then opened by its path).
const SdlFonts::File* SdlFonts::file(const std::string& path) {
    auto found = files_.find(path);
    if (found != files_.end()) return found->second.get();
    std::unique_ptr<File> mapped;
    if (const OpenedFile opened = openRegularFile(path, O_RDONLY)) {
        const auto size = static_cast<size_t>(opened.info.st_size);
        void* bytes = size > 0 && size <= INT32_MAX ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, opened.fd.get(), 0)
                                                    : MAP_FAILED;
        if (bytes != MAP_FAILED) mapped = std::make_unique<File>(bytes, size);
    }
    return files_.emplace(path, std::move(mapped)).first->second.get();
}

}  // namespace wr
