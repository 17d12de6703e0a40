// The scene painter over SDL_Renderer: the tree walked in drawing order, its pictures
// (rasterised by sdl_sprite_raster.cpp) and texts kept as textures while they are drawn.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "hosts/sdl/sdl_fonts.h"
#include "hosts/sdl/sdl_painter.h"
#include "hosts/sdl/sdl_sprite_raster.h"
#include "hosts/sdl/sdl_text_picture.h"

namespace wr {

namespace {

constexpr SDL_Color kBackground{20, 17, 28, 255};
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf";
// A zoomed-in picture larger than this is rasterised at this size and stretched.
constexpr int kLargestRaster = 4096;
// Above this many cached pictures, the ones the last frame did not draw are dropped.
constexpr size_t kCacheLimit = 256;
// A picture drawn ahead larger than this goes to the renderer this many rows at a time.
constexpr int kUploadBytes = 1 << 20;
constexpr int kUploadRows = 128;
// The rank of a picture that no tap on screen now would bring into view.
constexpr int kNotAhead = std::numeric_limits<int>::max();

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

Uint8 channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f)); }

// An object's rectangle in screen pixels, origin top-left. Edges are rounded rather
// than the size, so that rectangles that touch in layout still touch on screen. Layout
// that runs far off the screen is held at a distance that the sums below cannot
// overflow; layout that is no number at all (a zoom to infinity) is drawn as nothing.
SDL_Rect pixelRect(const Object& object, const Scene& scene) {
    constexpr float kFar = 1 << 24;
    const Rect r = object.layoutRect();
    const Vec2 topLeft = scene.toScreen({r.x, r.y + r.h}), bottomRight = scene.toScreen({r.x + r.w, r.y});
    const float xs[2] = {topLeft.x, bottomRight.x};
    const float ys[2] = {topLeft.y, bottomRight.y};
    for (float v : {xs[0], xs[1], ys[0], ys[1]})
        if (std::isnan(v)) return SDL_Rect{0, 0, 0, 0};
    auto edge = [&](float v) { return std::lround(std::clamp(v, -kFar, kFar)); };
    const long x0 = edge(xs[0]), x1 = edge(xs[1]), y0 = edge(ys[0]), y1 = edge(ys[1]);
    return SDL_Rect{static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
                    static_cast<int>(std::labs(x1 - x0)), static_cast<int>(std::labs(y1 - y0))};
}

std::optional<SDL_Rect> intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&a, &b, &out)) return std::nullopt;
    return out;
}

}  // namespace

// Fonts and sprite files, shared by every renderer the host paints with.
struct SdlPaintResources::Impl {
public:
    Impl(const AssetCatalog& assets, Log& log, const std::string& fontPath)
        : sprites(assets, log), fonts(fontPath.empty() ? kDefaultFont : fontPath,
                                      fontPath.empty() ? kDefaultBoldFont : fontPath, log),
          log_(log) {}

    Log& log() { return log_; }

    SdlSpriteRaster sprites;
    SdlFonts fonts;

private:
    Log& log_;
};

// Draws the engine's scenes with one renderer and keeps that renderer's textures.
struct SdlPainter::Impl {
public:
    Impl(SDL_Renderer* renderer, SdlPaintResources::Impl& resources) : renderer_(renderer), resources_(resources) {}

    void paint(Engine& engine) {
        ++frame_;
        whole_ = true;
        showsStandIn_ = repaintWanted_ = false;
        clearAhead();
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(renderer_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SDL_Rect screen{0, 0, w, h};
        viewsAhead_.clear();
        if (Scene* scene = engine.scene()) {
            for (const Component* component : scene->components()) component->viewsAhead(viewsAhead_);
            paintObject(scene->root(), *scene, screen);
        }
        paintObject(engine.persistentScene().root(), engine.persistentScene(), screen);
        SDL_RenderSetClipRect(renderer_, nullptr);
        dropUnused(sprites_);
        dropUnused(texts_);
        orderAhead();
    }

    // The tree walked as a paint would, with nothing drawn: each picture in view that is
    // neither a texture nor in the raster cache goes to the helpers, as a frame waits for it.
    void askInView(Engine& engine, int w, int h) {
        dry_ = true;
        const SDL_Rect screen{0, 0, w, h};
        viewsAhead_.clear();
        if (Scene* scene = engine.scene()) paintObject(scene->root(), *scene, screen);
        paintObject(engine.persistentScene().root(), engine.persistentScene(), screen);
        dry_ = false;
        clearAhead();
    }

    // What paint draws with, drawn once into a pixel of its own: a fill, a picture and a
    // text (newArgbSurface), each a shader program of the renderer's.
    void linkPrograms() {
        const TexturePtr target(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 1, 1));
        if (!target || SDL_SetRenderTarget(renderer_, target.get()) != 0) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, nullptr);
        for (const uint32_t format : {kSvgPixelFormat, uint32_t(SDL_PIXELFORMAT_ARGB8888)}) {
            const TexturePtr pixel(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, 1, 1));
            if (pixel) SDL_RenderCopy(renderer_, pixel.get(), nullptr, nullptr);
        }
        SDL_RenderFlush(renderer_);
        SDL_SetRenderTarget(renderer_, nullptr);
    }

    void forgetSprites() {
        clearAhead();
        upload_.reset();
        hiddenKept_.clear();
        sprites_.clear();
    }

    // After a lost device the textures are gone; they are made again on the next paint.
    void forgetTextures() {
        clearAhead();
        upload_.reset();
        sprites_.clear();
        texts_.clear();
    }

private:
    // The queues put in the order they are taken, from the back: of what a tap would bring
    // in, the view named first comes first; of the hidden pictures, the first in the tree.
    void orderAhead() {
        std::reverse(hiddenFirst_.begin(), hiddenFirst_.end());
        std::reverse(hiddenAhead_.begin(), hiddenAhead_.end());
        const auto later = [](const auto& a, const auto& b) { return a.rank > b.rank; };
        std::stable_sort(aheadFirst_.begin(), aheadFirst_.end(), later);
        std::stable_sort(hiddenFirst_.begin(), hiddenFirst_.end(), later);
    }

    void clearAhead() {
        aheadFirst_.clear();
        ahead_.clear();
        hiddenFirst_.clear();
        hiddenAhead_.clear();
    }

    struct Cached {
        TexturePtr texture;  // null: nothing to draw
        int width = 0, height = 0;
        long frame = 0;
    };
    using SpriteKey = std::tuple<std::string, int, int>;
    using TextKey = std::tuple<std::string, int, bool, Uint32, int, Align, float>;
    // A hidden object's picture as a paint saw it; and, to know those kept or drawn
    // already, the sprite's name, the box's size and whether it keeps its proportions.
    struct Hidden {
        std::string name;
        bool preserveAspect = false;
        SDL_Rect box;
        int rank = kNotAhead;
    };
    using HiddenKey = std::tuple<std::string, int, int, bool>;

    template <class Key>
    void dropUnused(std::map<Key, Cached>& cache) {
        if (cache.size() <= kCacheLimit) return;
        std::erase_if(cache, [&](const auto& entry) { return entry.second.frame != frame_; });
    }

    // The tree in order, parents before children, each inside its clipping parents; the
    // objects still to draw wait on a list rather than on the stack, however deep the tree.
    void paintObject(const Object& top, const Scene& scene, const SDL_Rect& screen) {
        pending_.clear();
        pending_.push_back(Pending{&top, screen, false, kNotAhead});
        while (!pending_.empty()) {
            const auto [object, clip, toOpen, inRank] = pending_.back();
            pending_.pop_back();
            if (object->removed()) continue;
            // A hidden object is what a tap may open next (a close-up): where pictures are
            // drawn in steps, its picture and those of its shown children, as they would
            // show with it, are drawn ahead after everything else. Its hidden children are
            // other states of it, not drawn ahead.
            const bool opens = !object->shown();
            if (opens && (toOpen || !SdlSpriteRaster::drawsInSteps())) continue;
            const SDL_Rect box = pixelRect(*object, scene);
            // One tap brings in what a component names and what lies in it, not what is
            // hidden in it (another step's state of a wall beside).
            const auto listed = std::find(viewsAhead_.begin(), viewsAhead_.end(), object);
            const int rank = listed != viewsAhead_.end() ? static_cast<int>(listed - viewsAhead_.begin())
                             : opens                     ? kNotAhead
                                                         : inRank;
            if (opens || toOpen) {
                if (object->image()) queueHidden(*object->image(), box, clip, rank);
            } else {
                // A picture out of sight is only queued to be drawn ahead of need; no text is laid
                // out where it cannot be seen. Children may still show.
                if (!dry_) SDL_RenderSetClipRect(renderer_, &clip);
                if (object->image()) paintImage(*object->image(), box, clip, rank);
                if (object->text() && !dry_ && intersect(clip, box)) paintText(*object->text(), box, scene.scale());
            }
            SDL_Rect inner = clip;
            if (object->clipsChildren()) {
                auto both = intersect(clip, box);
                if (!both) continue;
                inner = *both;
            }
            const auto& children = object->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending_.push_back(Pending{it->get(), inner, opens || toOpen, rank});
        }
    }

    // RANK: where the object (or the view it lies in) comes among those a tap on screen now
    // would bring into view, or kNotAhead.
    void paintImage(const ImagePart& image, const SDL_Rect& box, const SDL_Rect& clip, int rank) {
        if (image.tint.a <= 0 || box.w <= 0 || box.h <= 0) return;
        const Uint8 r = channel(image.tint.r), g = channel(image.tint.g), b = channel(image.tint.b),
                    a = channel(image.tint.a);
        if (image.sprite.empty()) {
            if (dry_) return;
            // An opaque fill covers what is under it: no blending (in software, a full-screen
            // blend is a good part of a frame).
            SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, r, g, b, a);
            SDL_RenderFillRect(renderer_, &box);
            return;
        }
        SdlSpriteRaster::Sprite* sprite = resources_.sprites.sprite(image.sprite.name);
        if (!sprite) return;
        const SDL_Rect dst = drawnRect(image, *sprite, box);
        const SpriteKey key = spriteKey(image, dst);
        // A picture wholly outside the clip (a wall off to the side) waits for the idle
        // time, or for the first frame that shows a part of it.
        if (upload_ && upload_->key == key) {
            SDL_Rect shown;
            if (SDL_IntersectRect(&dst, &clip, &shown) && !dry_) goOnUploading({});
        }
        auto found = sprites_.find(key);
        // Where pictures are drawn ahead in steps, one drawn in an earlier frame a pixel off
        // the size asked for (a slide's rounding makes a wall a pixel wider in some of its
        // frames) stands in, stretched, while the one at its own size is drawn ahead. Not
        // in a painter that draws nothing ahead (a screenshot's): its pictures are exact.
        Cached* stand = found == sprites_.end() && drawsAhead_ && SdlSpriteRaster::drawsInSteps() ? nearSize(key) : nullptr;
        if (SDL_Rect shown; !SDL_IntersectRect(&dst, &clip, &shown)) {
            if (found != sprites_.end()) found->second.frame = frame_;
            else if (stand) stand->frame = frame_;
            else if (rank == kNotAhead) ahead_.push_back(Ahead{key, sprite});
            else aheadFirst_.push_back(Ahead{key, sprite, rank});
            return;
        }
        if (dry_) {
            if (found == sprites_.end()) resources_.sprites.askNow(*sprite, std::get<1>(key), std::get<2>(key));
            return;
        }
        if (found == sprites_.end() && !stand && waitsForHelpers_ && !helperPicture(key, *sprite)) {
            whole_ = false;  // a helper is drawing it
            return;
        }
        if (stand) {
            ahead_.push_back(Ahead{key, sprite});
            showsStandIn_ = true;
        }
        Cached& cached = stand ? *stand : found != sprites_.end() ? found->second : sprites_[key];
        if (cached.frame == 0) makeTexture(cached, key, *sprite);
        cached.frame = frame_;
        if (!cached.texture) return;
        SDL_SetTextureColorMod(cached.texture.get(), r, g, b);
        SDL_SetTextureAlphaMod(cached.texture.get(), a);
        SDL_RenderCopy(renderer_, cached.texture.get(), nullptr, &dst);
    }

    // For a frame that waits for the helpers: KEY's picture made a texture from what a
    // helper drew, or handed to them before all else; false while one is drawing it.
    // Where no helper takes it, the frame draws it itself.
    bool helperPicture(const SpriteKey& key, SdlSpriteRaster::Sprite& sprite) {
        SdlSpriteRaster& raster = resources_.sprites;
        const auto& [name, w, h] = key;
        if (!sprite.svg || !raster.drawsAside()) return true;
        bool done = false;
        SdlSurfacePtr picture = raster.rasteriseForFrame(sprite, w, h, done);
        if (done) makeTexture(sprites_[key], name, std::move(picture));
        return done || !raster.underway(&sprite, w, h);
    }

    // A picture of KEY's sprite drawn already a pixel wider, narrower, taller or
    // shorter, or null.
    Cached* nearSize(const SpriteKey& key) {
        const auto& [name, w, h] = key;
        for (int dw = -1; dw <= 1; ++dw)
            for (int dh = -1; dh <= 1; ++dh) {
                if (dw == 0 && dh == 0) continue;
                auto found = sprites_.find(SpriteKey{name, w + dw, h + dh});
                if (found != sprites_.end() && found->second.texture) return &found->second;
            }
        return nullptr;
    }

    // Where SPRITE is drawn in BOX: the whole box, or its middle where it keeps its proportions.
    static SDL_Rect drawnRect(const ImagePart& image, const SdlSpriteRaster::Sprite& sprite, const SDL_Rect& box) {
        SDL_Rect dst = box;
        if (image.preserveAspect) {
            const double k = std::min(double(box.w) / sprite.width, double(box.h) / sprite.height);
            dst.w = std::max(1, static_cast<int>(std::lround(sprite.width * k)));
            dst.h = std::max(1, static_cast<int>(std::lround(sprite.height * k)));
            dst.x = box.x + (box.w - dst.w) / 2;
            dst.y = box.y + (box.h - dst.h) / 2;
        }
        return dst;
    }
    static SpriteKey spriteKey(const ImagePart& image, const SDL_Rect& dst) {
        return SpriteKey{image.sprite.name, std::min(dst.w, kLargestRaster), std::min(dst.h, kLargestRaster)};
    }

    // A hidden object's picture that would lie in sight, queued to be drawn last into the
    // raster cache, not as a texture: there are many, and few are ever opened. Its file is
    // not even looked at in the frame: that waits for the spare time too.
    void queueHidden(const ImagePart& image, const SDL_Rect& box, const SDL_Rect& clip, int rank) {
        if (image.sprite.empty() || image.tint.a <= 0 || box.w <= 0 || box.h <= 0) return;
        if (SDL_Rect shown; !SDL_IntersectRect(&box, &clip, &shown)) return;
        if (hiddenKept_.count(HiddenKey{image.sprite.name, box.w, box.h, image.preserveAspect})) return;
        (rank == kNotAhead ? hiddenAhead_ : hiddenFirst_).push_back(Hidden{image.sprite.name, image.preserveAspect, box, rank});
    }

    // A hidden picture's key, SPRITE being its sprite.
    static SpriteKey hiddenSpriteKey(const Hidden& hidden, const SdlSpriteRaster::Sprite& sprite);

    void makeTexture(Cached& cached, const SpriteKey& key, SdlSpriteRaster::Sprite& sprite) {
        const auto& [name, w, h] = key;
        if (texturesAreSurfaces() && resources_.sprites.readsKept(sprite, w, h)) {
            cached.texture = keptTexture(sprite, w, h);
            cached.frame = frame_;
            if (cached.texture) return;
        }
        makeTexture(cached, name, resources_.sprites.rasterise(sprite, w, h));
    }
    // Whether a streaming texture's locked pixels are the texture's own, as they are with
    // SDL's software renderer (headless, or a window without a GPU); other renderers lock
    // a copy of them to upload.
    bool texturesAreSurfaces() {
        if (!software_) {
            SDL_RendererInfo info{};
            software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) ? 1 : -1;
        }
        return software_ > 0;
    }
    // SPRITE's picture read from the raster cache straight into a texture's pixels, with
    // none in between: a full-screen picture is megabytes that would be filled, copied and
    // freed. Null when the entry turned out damaged: it is then drawn again.
    TexturePtr keptTexture(const SdlSpriteRaster::Sprite& sprite, int w, int h) {
        TexturePtr texture(SDL_CreateTexture(renderer_, kSvgPixelFormat, SDL_TEXTUREACCESS_STREAMING, w, h));
        void* pixels = nullptr;
        int pitch = 0;
        if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return {};
        const bool read = pitch == w * 4 && resources_.sprites.readKept(sprite, w, h, pixels);
        SDL_UnlockTexture(texture.get());
        return read ? asPicture(texture.release()) : TexturePtr{};
    }
    // A sprite's picture is blended over what lies under it and smoothed where it is scaled.
    static TexturePtr asPicture(SDL_Texture* texture) {
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        return TexturePtr(texture);
    }
    void makeTexture(Cached& cached, const std::string& name, SdlSurfacePtr picture) {
        if (picture) cached.texture = asPicture(SDL_CreateTextureFromSurface(renderer_, picture.get()));
        if (!cached.texture && failed_.insert(name).second)
            resources_.log().error("draw: sprite \"" + name + "\" cannot be drawn (" + SDL_GetError() + ")");
        cached.frame = frame_;
    }

public:
    void waitForHelpers(bool wait) { waitsForHelpers_ = wait; }
    bool paintedWhole() const { return whole_; }
    bool wantsRepaint() const { return repaintWanted_; }

    bool hasWorkAhead() const {
        return upload_ || !aheadFirst_.empty() || !ahead_.empty() || !hiddenFirst_.empty() || !hiddenAhead_.empty();
    }

    // Draws the pictures the last paint passed over, while TIMELEFT says there is time:
    // what a tap on screen now would bring into view, the shown (the walls beside the one
    // in view) before the hidden (its close-ups), then every other picture out of sight,
    // then every other hidden one. A picture may take several calls; the one underway goes
    // on first, wherever it waits, since starting another would set it aside.
    void prepareAhead(const std::function<bool()>& timeLeft) {
        drawsAhead_ = true;
        if (upload_ && !goOnUploading(timeLeft)) return;
        underwayFirst(aheadFirst_) || underwayFirst(ahead_) || underwayFirst(hiddenFirst_) || underwayFirst(hiddenAhead_);
        if (drawAhead(aheadFirst_, timeLeft) && keepAhead(hiddenFirst_, timeLeft) && drawAhead(ahead_, timeLeft))
            keepAhead(hiddenAhead_, timeLeft);
    }

private:
    struct Ahead {
        SpriteKey key;
        SdlSpriteRaster::Sprite* sprite;
        int rank = kNotAhead;
    };

    // Moves the picture underway in QUEUE to its back, where it is taken next; whether it was there.
    bool underwayFirst(std::vector<Ahead>& queue) {
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto& [key, sprite, rank] = queue[i];
            if (resources_.sprites.underway(sprite, std::get<1>(key), std::get<2>(key))) {
                std::swap(queue[i], queue.back());
                return true;
            }
        }
        return false;
    }
    bool underwayFirst(std::vector<Hidden>& queue) {
        SdlSpriteRaster& raster = resources_.sprites;
        for (size_t i = 0; i < queue.size(); ++i) {
            const SdlSpriteRaster::Sprite* sprite = raster.known(queue[i].name);
            if (!sprite) continue;
            const SpriteKey key = hiddenSpriteKey(queue[i], *sprite);
            if (raster.underway(sprite, std::get<1>(key), std::get<2>(key))) {
                std::swap(queue[i], queue.back());
                return true;
            }
        }
        return false;
    }

    // Draws QUEUE's pictures into textures from its back while TIMELEFT says there is time;
    // whether the queues after it may go on (all done, or the rest with helpers that have
    // room for more). With helpers the queue is walked on past a picture they are drawing,
    // so that each of them has one.
    bool drawAhead(std::vector<Ahead>& queue, const std::function<bool()>& timeLeft) {
        SdlSpriteRaster& raster = resources_.sprites;
        for (size_t i = queue.size(); i-- > 0;) {
            if (timeLeft && !timeLeft()) return false;
            const auto [key, sprite, rank] = queue[i];
            const auto& [name, w, h] = key;
            if (!sprites_.count(key)) {
                bool done = false;
                SdlSurfacePtr picture = raster.rasteriseAhead(*sprite, w, h, timeLeft, done);
                if (!done && raster.drawsAside() && raster.helpersHaveRoom()) continue;
                if (!done) return false;
                // A large picture goes to the renderer a band of rows at a time, from the spare
                // time of as many frames as it takes.
                if (timeLeft && picture && picture->h * picture->pitch > kUploadBytes && beginUpload(key, std::move(picture))) {
                    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
                    if (!goOnUploading(timeLeft)) return false;
                    continue;
                }
                makeTexture(sprites_[key], name, std::move(picture));
                // The frame on screen shows a stand-in: it is painted again with this one.
                if (showsStandIn_) repaintWanted_ = true;
            }
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return queue.empty() || raster.helpersHaveRoom();
    }

    bool beginUpload(const SpriteKey& key, SdlSurfacePtr picture) {
        TexturePtr texture = asPicture(
            SDL_CreateTexture(renderer_, picture->format->format, SDL_TEXTUREACCESS_STATIC, picture->w, picture->h));
        if (!texture) return false;
        upload_ = Upload{key, std::move(picture), std::move(texture), 0};
        return true;
    }

    // Goes on with the picture underway to the renderer while TIMELEFT says there is time
    // (null: to its end); true once it is a texture.
    bool goOnUploading(const std::function<bool()>& timeLeft) {
        SDL_Surface* picture = upload_->picture.get();
        while (upload_->row < picture->h) {
            if (timeLeft && !timeLeft()) return false;
            const int rows = std::min(kUploadRows, picture->h - upload_->row);
            const SDL_Rect band{0, upload_->row, picture->w, rows};
            SDL_UpdateTexture(upload_->texture.get(), &band,
                              static_cast<const Uint8*>(picture->pixels) + upload_->row * picture->pitch, picture->pitch);
            upload_->row += rows;
        }
        Cached& cached = sprites_[upload_->key];
        cached.texture = std::move(upload_->texture);
        cached.frame = frame_;
        upload_.reset();
        if (showsStandIn_) repaintWanted_ = true;
        return true;
    }

    // Draws QUEUE's hidden pictures into the raster cache from its back while TIMELEFT says
    // there is time; whether the queues after it may go on (all done, the cache full, or
    // the rest with helpers that have room for more).
    bool keepAhead(std::vector<Hidden>& queue, const std::function<bool()>& timeLeft) {
        SdlSpriteRaster& raster = resources_.sprites;
        for (size_t i = queue.size(); i-- > 0;) {
            if (timeLeft && !timeLeft()) return false;
            const Hidden hidden = queue[i];
            const HiddenKey kept{hidden.name, hidden.box.w, hidden.box.h, hidden.preserveAspect};
            SdlSpriteRaster::Sprite* sprite = raster.sprite(hidden.name, false);
            if (sprite) {
                const SpriteKey key = hiddenSpriteKey(hidden, *sprite);
                const auto& [name, w, h] = key;
                if (!sprites_.count(key) && !raster.keeps(*sprite, w, h)) {
                    // Until the cache has room again: what it has not taken would be drawn for nothing.
                    if (!raster.underway(sprite, w, h) && !raster.wouldKeep(w, h)) return true;
                    bool done = false;
                    raster.rasteriseAhead(*sprite, w, h, timeLeft, done);
                    if (!done && raster.drawsAside() && raster.helpersHaveRoom()) continue;
                    if (!done) return false;
                }
            }
            hiddenKept_.insert(kept);
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return queue.empty() || raster.helpersHaveRoom();
    }

    void paintText(const TextPart& text, const SDL_Rect& box, float scale) {
        if (text.value.empty() || text.color.a <= 0) return;
        const int pixels = std::clamp(static_cast<int>(std::lround(text.size * scale)), 1, 2000);
        const Uint32 rgb = Uint32(channel(text.color.r)) << 16 | Uint32(channel(text.color.g)) << 8 |
                           Uint32(channel(text.color.b));
        Cached& cached = texts_[TextKey{text.value, pixels, text.bold, rgb, box.w, text.align, text.lineSpacing}];
        if (cached.frame == 0) renderText(cached, text, pixels, box.w, rgb);
        cached.frame = frame_;
        if (!cached.texture) return;
        SDL_Rect dst{box.x, box.y + (box.h - cached.height) / 2, cached.width, cached.height};
        if (text.align == Align::Center) dst.x += (box.w - cached.width) / 2;
        if (text.align == Align::Right) dst.x += box.w - cached.width;
        SDL_SetTextureAlphaMod(cached.texture.get(), channel(text.color.a));
        SDL_RenderCopy(renderer_, cached.texture.get(), nullptr, &dst);
    }

    // The text as one picture (sdl_text_picture.h), made a texture. It is kept in the raster
    // cache as the pictures from SVG are, so that a later start reads it back rather than
    // open the fonts and shape it: the title's six labels were a third of its paint.
    void renderText(Cached& cached, const TextPart& text, int pixels, int boxWidth, Uint32 rgb) {
        const std::string source = textPictureSource(resources_.fonts, text, pixels, boxWidth, rgb);
        SdlSurfacePtr block = resources_.sprites.readKeptBySource(source);
        if (!block) {
            block = textPicture(resources_.fonts, text, pixels, boxWidth, rgb);
            if (block) resources_.sprites.keepBySource(source, *block);
        }
        if (!block) return;
        cached.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
        if (!cached.texture) return;
        SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
        cached.width = block->w;
        cached.height = block->h;
    }

    SDL_Renderer* renderer_;
    SdlPaintResources::Impl& resources_;
    std::map<SpriteKey, Cached> sprites_;
    std::map<TextKey, Cached> texts_;
    // Pictures left for prepareAhead, each queue taken from its back: out of sight, those of
    // what a tap on screen now would bring into view (the walls beside) and the others;
    // hidden, those of the views a tap would open and the others.
    std::vector<Ahead> aheadFirst_;
    std::vector<Ahead> ahead_;
    std::vector<Hidden> hiddenFirst_;
    std::vector<Hidden> hiddenAhead_;
    std::vector<const Object*> viewsAhead_;  // what the scene's components name, this paint
    std::set<HiddenKey> hiddenKept_;
    std::set<std::string> failed_;
    struct Pending {
        const Object* object;
        SDL_Rect clip;
        bool toOpen;  // inside a hidden object: shown only when that one is
        int rank;     // inside a view a tap on screen now would open: its place among them
    };
    std::vector<Pending> pending_;
    long frame_ = 0;
    bool drawsAhead_ = false;  // prepareAhead is called: a window's painter
    bool waitsForHelpers_ = false;
    int software_ = 0;  // whether the renderer is SDL's software one: 1 yes, -1 no, 0 not asked yet
    bool whole_ = true;  // the last paint drew every picture in view
    bool dry_ = false;   // the tree walked to ask for its pictures, nothing drawn
    // A picture on its way to the renderer, a band of rows a step.
    struct Upload {
        SpriteKey key;
        SdlSurfacePtr picture;
        TexturePtr texture;
        int row = 0;
    };
    std::optional<Upload> upload_;
    bool showsStandIn_ = false;  // the last paint showed a picture a pixel off for one
    bool repaintWanted_ = false;  // and its own has been drawn since
};

SdlPainter::Impl::SpriteKey SdlPainter::Impl::hiddenSpriteKey(const Hidden& hidden, const SdlSpriteRaster::Sprite& sprite) {
    ImagePart image;
    image.preserveAspect = hidden.preserveAspect;
    image.sprite.name = hidden.name;
    return spriteKey(image, drawnRect(image, sprite, hidden.box));
}

SdlPaintResources::SdlPaintResources(const AssetCatalog& assets, Log& log, const std::string& fontPath)
    : impl_(std::make_unique<Impl>(assets, log, fontPath)) {}
SdlPaintResources::~SdlPaintResources() = default;
void SdlPaintResources::closeFonts() { impl_->fonts.close(); }
void SdlPaintResources::forgetSpriteFiles() { impl_->sprites.forgetFiles(); }
void SdlPaintResources::useRasterCache(std::unique_ptr<RasterCache> cache) {
    impl_->sprites.useRasterCache(std::move(cache));
}
void SdlPaintResources::useSvgHelpers(std::unique_ptr<SvgHelpers> helpers) {
    impl_->sprites.useHelpers(std::move(helpers));
}
void SdlPaintResources::keepPictures(const std::function<bool()>& timeLeft) { impl_->sprites.keepPictures(timeLeft); }
bool SdlPaintResources::hasPicturesToKeep() const { return impl_->sprites.hasPicturesToKeep(); }
bool SdlPaintResources::picturesWithHelpers() const { return impl_->sprites.withHelpers(); }

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlPaintResources& resources)
    : impl_(std::make_unique<Impl>(renderer, *resources.impl_)) {}
SdlPainter::~SdlPainter() = default;
void SdlPainter::paint(Engine& engine) { impl_->paint(engine); }
void SdlPainter::forgetTextures() { impl_->forgetTextures(); }
void SdlPainter::forgetSprites() { impl_->forgetSprites(); }
void SdlPainter::prepareAhead(const std::function<bool()>& timeLeft) { impl_->prepareAhead(timeLeft); }
void SdlPainter::waitForHelpers(bool wait) { impl_->waitForHelpers(wait); }
bool SdlPainter::paintedWhole() const { return impl_->paintedWhole(); }
bool SdlPainter::wantsRepaint() const { return impl_->wantsRepaint(); }
void SdlPainter::askInView(Engine& engine, int w, int h) { impl_->askInView(engine, w, h); }
void SdlPainter::linkPrograms() { impl_->linkPrograms(); }
bool SdlPainter::hasWorkAhead() const { return impl_->hasWorkAhead(); }

}  // namespace wr
