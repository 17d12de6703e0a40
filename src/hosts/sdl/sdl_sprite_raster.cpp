#include "hosts/sdl/sdl_sprite_raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "base/file_bytes.h"
#include "hosts/sdl/svg_tag.h"

namespace wr {

namespace {

// Pictures up to this size are read from the raster cache into one buffer kept for it.
constexpr size_t kScratchBytes = 16u << 20;

SdlSurfacePtr toArgb(SDL_Surface* s) { return SdlSurfacePtr(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)); }

}  // namespace

void SdlSurfaceFree::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

SdlSurfacePtr newArgbSurface(int w, int h) {
    SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

SdlSpriteRaster::SdlSpriteRaster(const AssetCatalog& assets, Log& log) : assets_(assets), log_(log) {}
SdlSpriteRaster::~SdlSpriteRaster() = default;

SdlSpriteRaster::Sprite* SdlSpriteRaster::sprite(const std::string& name) {
    auto found = sprites_.find(name);
    if (found != sprites_.end()) return found->second.get();
    std::unique_ptr<Sprite> sprite;
    auto path = assets_.spritePath(name);
    if (path && path->extension() == ".svg") {
        if (auto size = svgSizeFromTag(*path)) {
            sprite = std::make_unique<Sprite>();
            sprite->path = *path;
            sprite->svg = true;
            std::tie(sprite->width, sprite->height) = *size;
            return sprites_.emplace(name, std::move(sprite)).first->second.get();
        }
    }
    if (path) {
        SdlSurfacePtr natural(IMG_Load(path->string().c_str()));
        if (natural && natural->w > 0 && natural->h > 0) {
            sprite = std::make_unique<Sprite>();
            sprite->path = *path;
            sprite->svg = path->extension() == ".svg";
            sprite->width = natural->w;
            sprite->height = natural->h;
            if (!sprite->svg) sprite->picture = toArgb(natural.get());
        } else {
            log_.error("draw: sprite \"" + name + "\" cannot be read (" + IMG_GetError() + "); drawn as nothing");
        }
    } else {
        log_.error("draw: sprite \"" + name + "\" is not among the assets; drawn as nothing");
    }
    return sprites_.emplace(name, std::move(sprite)).first->second.get();
}

SdlSurfacePtr SdlSpriteRaster::rasterise(Sprite& sprite, int w, int h) {
    if (!sprite.svg) {
        if (!sprite.picture) return {};
        SdlSurfacePtr out = newArgbSurface(w, h);
        if (!out || SDL_SoftStretchLinear(sprite.picture.get(), nullptr, out.get(), nullptr) != 0) return {};
        return out;
    }
    // The file is hashed once a run; what is drawn from it is hashed as it is read,
    // so that an entry always holds what its key names.
    if (sprite.contentBytes > 0 && readCached(RasterKey{sprite.contentHash, sprite.contentBytes, w, h}))
        return takeCached(w, h);
    const std::optional<std::string> content = readWholeFile(sprite.path);
    if (!content) return {};
    const RasterKey key{rasterHash(*content), content->size(), w, h};
    if (key.contentHash != sprite.contentHash || key.contentBytes != sprite.contentBytes) {
        sprite.contentHash = key.contentHash;
        sprite.contentBytes = key.contentBytes;
        if (readCached(key)) return takeCached(w, h);
    }
    // A picture shown in other proportions than its own is drawn stretched to the box
    // itself, sharper and cheaper than drawn larger and squeezed. Where its tag cannot
    // be made to stretch, the rasteriser keeps the proportions: it is asked for a size
    // that covers the box, and the other side is squeezed to fit.
    const double k = std::max(double(w) / sprite.width, double(h) / sprite.height);
    const int rw = std::max(1, static_cast<int>(std::ceil(sprite.width * k - 1e-6)));
    const int rh = std::max(1, static_cast<int>(std::ceil(sprite.height * k - 1e-6)));
    const std::optional<std::string> stretched = rw != w || rh != h ? svgStretchedTo(*content, w, h) : std::nullopt;
    const std::string& text = stretched ? *stretched : *content;
    SDL_RWops* file = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!file) return {};
    SdlSurfacePtr raw(IMG_LoadSizedSVG_RW(file, stretched ? w : rw, stretched ? h : rh));
    SDL_RWclose(file);
    if (!raw) return {};
    SdlSurfacePtr own = toArgb(raw.get());
    if (own && (own->w != w || own->h != h)) {
        SdlSurfacePtr out = newArgbSurface(w, h);
        if (!out || SDL_SoftStretchLinear(own.get(), nullptr, out.get(), nullptr) != 0) return {};
        own = std::move(out);
    }
    if (own && raster_ && own->pitch == w * 4)
        raster_->put(key, own->pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return own;
}

// Reads KEY's picture from the raster cache into the kept pixels (or, too large for
// them, into pixels of its own) for takeCached.
bool SdlSpriteRaster::readCached(const RasterKey& key) {
    if (!raster_) return false;
    const size_t bytes = static_cast<size_t>(key.width) * static_cast<size_t>(key.height) * 4;
    std::vector<unsigned char>& pixels = bytes <= kScratchBytes ? scratch_ : large_;
    if (pixels.size() < bytes) pixels.resize(bytes);
    const bool read = raster_->read(key, pixels.data(), bytes);
    if (!read) large_ = {};
    return read;
}

// What readCached read, as a picture: the kept pixels are copied by the texture made
// from it right away, before the next picture is read into them.
SdlSurfacePtr SdlSpriteRaster::takeCached(int w, int h) {
    if (large_.empty())
        return SdlSurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(scratch_.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
    SdlSurfacePtr copy(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (copy && copy->pitch == w * 4) std::memcpy(copy->pixels, large_.data(), large_.size());
    large_ = {};
    return copy;
}

std::optional<std::pair<int, int>> svgSizeDrawn(const std::filesystem::path& file) {
    SdlSurfacePtr natural(IMG_Load(file.string().c_str()));
    if (!natural) return std::nullopt;
    return std::pair{natural->w, natural->h};
}

}  // namespace wr
