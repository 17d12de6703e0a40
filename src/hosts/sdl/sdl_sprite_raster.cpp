#include "hosts/sdl/sdl_sprite_raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>

#include "base/file_bytes.h"
#include "hosts/sdl/svg_tag.h"

#ifdef WR_NANOSVG_STEPS
#include <wr_nanosvg_steps.h>
#endif

namespace wr {

namespace {

// Pictures up to this size are read from the raster cache into one buffer kept for it.
constexpr size_t kScratchBytes = 16u << 20;
// A picture drawn ahead goes on by this many rows at a time between looks at the clock:
// a fraction of a millisecond for a shape across a phone's screen.
[[maybe_unused]] constexpr int kRowsAStep = 32;

// The bytes of a W x H picture of four-byte pixels, rows unpadded: as the raster cache
// and the helpers hold them.
size_t pictureBytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }

// A surface of W x H pixels in FORMAT, rows of W * 4 bytes, its pixels not cleared: for
// one written whole at once. SDL clears every new surface, which for a wall's picture
// from the helpers took about as long as its upload.
SdlSurfacePtr unclearedSurface(int w, int h, uint32_t format) {
    if (w <= 0 || h <= 0 || w > INT32_MAX / 4) return {};
    void* pixels = SDL_malloc(pictureBytes(w, h));
    if (!pixels) return {};
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, format));
    if (!surface) {
        SDL_free(pixels);
        return {};
    }
    surface->flags &= ~Uint32(SDL_PREALLOC);  // its own pixels: SDL_FreeSurface frees them
    return surface;
}

SdlSurfacePtr toArgb(SDL_Surface* s) { return SdlSurfacePtr(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)); }

}  // namespace

#ifdef WR_NANOSVG_STEPS
const uint32_t kSvgPixelFormat = SDL_PIXELFORMAT_ABGR8888;
const char* const kSvgPixelOrder = "rgba";
#else
const uint32_t kSvgPixelFormat = SDL_PIXELFORMAT_ARGB8888;
const char* const kSvgPixelOrder = "";
#endif

// A picture being drawn from its SVG. In the browser nanosvg draws it a band of rows at a time
// straight into the picture's pixels (cleared once, when SDL makes them); on the desktop
// SDL_image draws it whole.
struct SdlSpriteRaster::Drawing {
    Sprite* sprite = nullptr;
    int w = 0, h = 0;
    RasterKey key;
#ifdef WR_NANOSVG_STEPS
    NSVGimage* image = nullptr;
    float scale = 1;
    WRsvgSteps* steps = nullptr;
    bool begun = false;  // a step has been taken
    SdlSurfacePtr pixels;
    ~Drawing() {
        wrSvgStepsEnd(steps);
        if (image) nsvgDelete(image);
    }
#else
    std::string text;  // the SVG as it is drawn (stretched to the box where it must be)
    int rw = 0, rh = 0;
#endif
};

void SdlSurfaceFree::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

SdlSurfacePtr newArgbSurface(int w, int h) {
    SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

SdlSpriteRaster::SdlSpriteRaster(const AssetCatalog& assets, Log& log) : assets_(assets), log_(log) {}

SdlSpriteRaster::Sprite* SdlSpriteRaster::sprite(const std::string& name, bool report) {
    auto found = sprites_.find(name);
    if (found != sprites_.end()) return found->second.get();
    std::unique_ptr<Sprite> sprite;
    auto path = assets_.spritePath(name);
    if (!path && !report) return nullptr;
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

SdlSpriteRaster::~SdlSpriteRaster() = default;

void SdlSpriteRaster::forgetFiles() {
    underway_.reset();
    for (const Job& j : jobs_) helpers_->drop(j.id);
    jobs_.clear();
    sprites_.clear();
}

SdlSurfacePtr SdlSpriteRaster::rasterise(Sprite& sprite, int w, int h) {
    if (!sprite.svg) {
        if (!sprite.picture) return {};
        SdlSurfacePtr out = newArgbSurface(w, h);
        if (!out || SDL_SoftStretchLinear(sprite.picture.get(), nullptr, out.get(), nullptr) != 0) return {};
        return out;
    }
    if (auto asked = job(&sprite, w, h); asked != jobs_.end()) {
        // Wanted now: a helper's picture is taken if it is done, else drawn here.
        int pw = 0, ph = 0;
        if (helpers_->finished(asked->id, pw, ph)) return takeFromHelper(asked, pw, ph);
        helpers_->drop(asked->id);
        jobs_.erase(asked);
    }
    SdlSurfacePtr out;
    if (underway(&sprite, w, h)) {
        draw(*underway_, {}, out);
        underway_.reset();
        return out;
    }
    std::unique_ptr<Drawing> drawing;
    if (begin(sprite, w, h, out, drawing) && drawing) draw(*drawing, {}, out);
    return out;
}

SdlSurfacePtr SdlSpriteRaster::rasteriseAhead(Sprite& sprite, int w, int h, const std::function<bool()>& timeLeft,
                                              bool& done) {
    if (sprite.svg && drawsAside()) return askHelpers(sprite, w, h, done);
    done = true;
#ifdef WR_NANOSVG_STEPS
    if (sprite.svg) {
        SdlSurfacePtr out;
        if (!underway(&sprite, w, h)) {
            underway_.reset();
            if (!begin(sprite, w, h, out, underway_) || !underway_) return out;
        }
        done = draw(*underway_, timeLeft, out);
        if (done) underway_.reset();
        return out;
    }
#else
    (void)timeLeft;
#endif
    return rasterise(sprite, w, h);
}

bool SdlSpriteRaster::drawsInSteps() {
#ifdef WR_NANOSVG_STEPS
    return true;
#else
    return false;
#endif
}

bool SdlSpriteRaster::keeps(Sprite& sprite, int w, int h) {
    if (!raster_ || !sprite.svg) return false;
    if (sprite.contentBytes == 0) {
        const std::optional<std::string> content = readWholeFile(sprite.path);
        if (!content) return false;
        sprite.contentHash = rasterHash(*content);
        sprite.contentBytes = content->size();
    }
    return raster_->holds(RasterKey{sprite.contentHash, sprite.contentBytes, w, h});
}

bool SdlSpriteRaster::readKept(const Sprite& sprite, int w, int h, void* pixels) {
    return raster_ &&
           raster_->read(RasterKey{sprite.contentHash, sprite.contentBytes, w, h}, pixels, pictureBytes(w, h));
}

SdlSurfacePtr SdlSpriteRaster::readKeptBySource(const std::string& source) {
    if (!raster_ || source.empty()) return {};
    const std::optional<RasterKey> key = raster_->heldAtAnySize(rasterHash(source), source.size());
    if (!key) return {};
    SdlSurfacePtr out = unclearedSurface(key->width, key->height, SDL_PIXELFORMAT_ARGB8888);
    if (!out || !raster_->read(*key, out->pixels, pictureBytes(key->width, key->height))) return {};
    return out;
}

void SdlSpriteRaster::keepBySource(const std::string& source, const SDL_Surface& picture) {
    const bool argbRows = picture.format->format == SDL_PIXELFORMAT_ARGB8888 && picture.pitch == picture.w * 4;
    if (!raster_ || source.empty() || !argbRows) return;
    raster_->putBeside(RasterKey{rasterHash(source), source.size(), picture.w, picture.h}, picture.pixels,
                       pictureBytes(picture.w, picture.h));
}

bool SdlSpriteRaster::wouldKeep(int w, int h) const {
    return raster_ && raster_->takes(pictureBytes(w, h));
}

bool SdlSpriteRaster::underway(const Sprite* sprite, int w, int h) const {
    if (std::any_of(jobs_.begin(), jobs_.end(), Job::of(sprite, w, h))) return true;
    return underway_ && underway_->sprite == sprite && underway_->w == w && underway_->h == h;
}

// What drawing a picture from its SVG takes: the text as it is drawn (stretched to the box
// where it must be), the size the rasteriser is asked for, and the key it is kept under.
struct SdlSpriteRaster::Source {
    RasterKey key;
    std::string text;
    int askW = 0, askH = 0;
};

bool SdlSpriteRaster::source(Sprite& sprite, int w, int h, SdlSurfacePtr& out, std::optional<Source>& source,
                             bool lookOnly) {
    // Whether the cache holds KEY; its picture read into OUT unless only looking.
    const auto inCache = [&](const RasterKey& key) {
        if (lookOnly) return raster_ && raster_->holds(key);
        if (!readCached(key)) return false;
        out = takeCached(w, h);
        return true;
    };
    // The file is hashed once a run; what is drawn from it is hashed as it is read,
    // so that an entry always holds what its key names.
    if (sprite.contentBytes > 0 && inCache(RasterKey{sprite.contentHash, sprite.contentBytes, w, h})) return true;
    std::optional<std::string> content = readWholeFile(sprite.path);
    if (!content) return false;
    const RasterKey key{rasterHash(*content), content->size(), w, h};
    if (key.contentHash != sprite.contentHash || key.contentBytes != sprite.contentBytes) {
        sprite.contentHash = key.contentHash;
        sprite.contentBytes = key.contentBytes;
        if (inCache(key)) return true;
    }
    // A picture shown in other proportions than its own is drawn stretched to the box
    // itself, sharper and cheaper than drawn larger and squeezed. Where its tag cannot
    // be made to stretch, the rasteriser keeps the proportions: it is asked for a size
    // that covers the box, and the other side is squeezed to fit.
    const double k = std::max(double(w) / sprite.width, double(h) / sprite.height);
    const int rw = std::max(1, static_cast<int>(std::ceil(sprite.width * k - 1e-6)));
    const int rh = std::max(1, static_cast<int>(std::ceil(sprite.height * k - 1e-6)));
    std::optional<std::string> stretched = rw != w || rh != h ? svgStretchedTo(*content, w, h) : std::nullopt;
    source = Source{key, stretched ? std::move(*stretched) : std::move(*content), stretched ? w : rw, stretched ? h : rh};
    return true;
}

bool SdlSpriteRaster::begin(Sprite& sprite, int w, int h, SdlSurfacePtr& out, std::unique_ptr<Drawing>& drawing) {
    std::optional<Source> src;
    if (!source(sprite, w, h, out, src)) return false;
    if (!src) return true;
    auto d = std::make_unique<Drawing>();
    d->sprite = &sprite;
    d->w = w;
    d->h = h;
    d->key = src->key;
#ifdef WR_NANOSVG_STEPS
    // As SDL_image's IMG_LoadSizedSVG_RW reads and scales it: pixels at 96 DPI, the
    // largest scale that fits the size asked for, the picture's size rounded up.
    d->image = nsvgParse(src->text.data(), "px", 96.0f);
    if (!d->image || d->image->width <= 0.0f || d->image->height <= 0.0f) {
        SDL_SetError("Couldn't parse SVG image");
        return false;
    }
    const float scale = d->scale = std::min(float(src->askW) / d->image->width, float(src->askH) / d->image->height);
    d->pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(SDL_ceilf(d->image->width * scale)),
                                                   static_cast<int>(SDL_ceilf(d->image->height * scale)), 32,
                                                   kSvgPixelFormat));
    if (!d->pixels) return false;
    SDL_Surface* px = d->pixels.get();
    d->steps = wrSvgStepsBegin(d->image, scale, static_cast<unsigned char*>(px->pixels), px->w, px->h, px->pitch);
    if (!d->steps) return false;
#else
    d->text = std::move(src->text);
    d->rw = src->askW;
    d->rh = src->askH;
#endif
    drawing = std::move(d);
    return true;
}

bool SdlSpriteRaster::draw(Drawing& d, const std::function<bool()>& timeLeft, SdlSurfacePtr& out) {
#ifdef WR_NANOSVG_STEPS
    SDL_Surface* px = d.pixels.get();
    if (!timeLeft && !d.begun) {
        // Wanted whole before a step was taken: nanosvg's own loop, the quicker by a tenth.
        // Its pixels are the steps' (tests/web/svg_steps.test.mjs).
        NSVGrasterizer* rasteriser = nsvgCreateRasterizer();
        if (!rasteriser) return true;
        nsvgRasterize(rasteriser, d.image, 0.0f, 0.0f, d.scale, static_cast<unsigned char*>(px->pixels), px->w, px->h,
                      px->pitch);
        nsvgDeleteRasterizer(rasteriser);
    } else {
        d.begun = true;
        bool whole = false;
        while (!whole && (!timeLeft || timeLeft()))
            whole = wrSvgStepsRun(d.steps, timeLeft ? kRowsAStep : std::numeric_limits<int>::max());
        if (!whole) return false;
    }
    SdlSurfacePtr own = std::move(d.pixels);
#else
    (void)timeLeft;
    SDL_RWops* file = SDL_RWFromConstMem(d.text.data(), static_cast<int>(d.text.size()));
    if (!file) return true;
    SdlSurfacePtr raw(IMG_LoadSizedSVG_RW(file, d.rw, d.rh));
    SDL_RWclose(file);
    if (!raw) return true;
    SdlSurfacePtr own = toArgb(raw.get());
#endif
    out = finish(d.key, d.w, d.h, std::move(own));
    return true;
}

SdlSurfacePtr SdlSpriteRaster::finish(const RasterKey& key, int w, int h, SdlSurfacePtr own) {
    if (own && (own->w != w || own->h != h)) {
        SdlSurfacePtr fit(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kSvgPixelFormat));
        if (!fit || SDL_SoftStretchLinear(own.get(), nullptr, fit.get(), nullptr) != 0) return {};
        own = std::move(fit);
    }
    if (own && raster_ && own->pitch == w * 4)
        raster_->put(key, own->pixels, pictureBytes(w, h));
    return own;
}

std::vector<SdlSpriteRaster::Job>::iterator SdlSpriteRaster::job(const Sprite* sprite, int w, int h) {
    return std::find_if(jobs_.begin(), jobs_.end(), Job::of(sprite, w, h));
}

SdlSurfacePtr SdlSpriteRaster::rasteriseForFrame(Sprite& sprite, int w, int h, bool& done) {
    return askHelpers(sprite, w, h, done, true);
}

SdlSurfacePtr SdlSpriteRaster::askHelpers(Sprite& sprite, int w, int h, bool& done, bool now) {
    done = false;
    if (auto asked = job(&sprite, w, h); asked != jobs_.end()) {
        int pw = 0, ph = 0;
        if (!helpers_->finished(asked->id, pw, ph)) {
            if (now) helpers_->hurry(asked->id);
            return {};
        }
        done = true;
        return takeFromHelper(asked, pw, ph);
    }
    if (!now && !helpersHaveRoom()) return {};
    SdlSurfacePtr out;
    std::optional<Source> src;
    if (!source(sprite, w, h, out, src) || !src) {
        done = true;
        return out;
    }
    handOver(sprite, w, h, *src, now);
    return {};
}

void SdlSpriteRaster::handOver(Sprite& sprite, int w, int h, const Source& src, bool now) {
    const int id = nextJob_++;
    if (helpers_->ask(id, src.text, src.askW, src.askH, now)) jobs_.push_back(Job{id, &sprite, w, h, src.key});
}

void SdlSpriteRaster::askNow(Sprite& sprite, int w, int h) {
    if (!sprite.svg || !drawsAside()) return;
    if (auto asked = job(&sprite, w, h); asked != jobs_.end()) return helpers_->hurry(asked->id);
    SdlSurfacePtr out;
    std::optional<Source> src;
    if (source(sprite, w, h, out, src, true) && src) handOver(sprite, w, h, *src, true);
}

SdlSurfacePtr SdlSpriteRaster::takeFromHelper(std::vector<Job>::iterator asked, int pw, int ph) {
    const Job done = *asked;
    jobs_.erase(asked);
    SdlSurfacePtr own;
    if (pw > 0 && ph > 0) own = unclearedSurface(pw, ph, kSvgPixelFormat);
    if (!own) {
        helpers_->drop(done.id);
        if (pw > 0 && ph > 0) SDL_SetError("Out of memory");
        else SDL_SetError("Couldn't parse SVG image");
        return {};
    }
    helpers_->take(done.id, static_cast<unsigned char*>(own->pixels));
    return finish(done.key, done.w, done.h, std::move(own));
}

// Reads KEY's picture from the raster cache into the kept pixels (or, too large for
// them, into pixels of its own) for takeCached.
bool SdlSpriteRaster::readCached(const RasterKey& key) {
    if (!raster_) return false;
    const size_t bytes = pictureBytes(key.width, key.height);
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
        return SdlSurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(scratch_.data(), w, h, 32, w * 4, kSvgPixelFormat));
    SdlSurfacePtr copy(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kSvgPixelFormat));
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
