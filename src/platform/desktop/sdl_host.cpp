// The desktop host over SDL2: window and input, the scene painter, screenshots.
//
// Headless runs (scripts, CI) have no display at all, so everything the painter does
// goes through an SDL_Renderer that can equally be a window's or a software one
// drawing into a plain surface; the video subsystem is started only for a window.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>

#include "platform/desktop/sdl_host.h"

namespace wr {

namespace {

constexpr SDL_Color kBackground{20, 17, 28, 255};
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf";
// A zoomed-in picture larger than this is rasterised at this size and stretched.
constexpr int kLargestRaster = 4096;
// Above this many cached pictures, the ones the last frame did not draw are dropped.
constexpr size_t kCacheLimit = 256;

// A unique_ptr does not call its deleter when it holds null, so a failed SDL call can be wrapped
// directly and tested afterwards. The same holds for the four deleters below.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Values outside 0 to 1 are clamped before scaling, so the result fits a byte: 0.5 gives 127.5 and
// rounds to 128, and 1.7 gives 255.
Uint8 channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f)); }

// A 32-bit surface with every pixel at alpha 0, so whatever is not drawn on stays see-through;
// null when SDL cannot make it.
SurfacePtr newSurface(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

// Makes a converted copy and leaves the source to its owner. Sprites pass through here so that
// they share newSurface's format, which SDL's soft stretch needs in source and target.
SurfacePtr toArgb(SDL_Surface* s) { return SurfacePtr(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)); }

// An object's rectangle in screen pixels, origin top-left. Edges are rounded rather
// than the size, so that rectangles that touch in layout still touch on screen.
SDL_Rect pixelRect(const Object& object, const Scene& scene) {
    const Rect r = object.layoutRect();
    const float k = scene.scale();
    const float screenHeight = static_cast<float>(scene.screenHeight());
    // At scale 1.5, boxes at x 1 and x 2, both 1 wide, become 2 to 3 and 3 to 5: they share the
    // edge 3. Rounding the width 1.5 to 2 for each would make them overlap.
    const long x0 = std::lround(r.x * k), x1 = std::lround((r.x + r.w) * k);
    // Layout y grows upwards and screen y downwards, so the rectangle's top edge, r.y + r.h, gives
    // the smaller screen y. On a screen 100 high at scale 1, y 10 and height 20 become 70 to 90.
    const long y0 = std::lround(screenHeight - (r.y + r.h) * k), y1 = std::lround(screenHeight - r.y * k);
    return SDL_Rect{static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
                    static_cast<int>(std::labs(x1 - x0)), static_cast<int>(std::labs(y1 - y0))};
}

// A number as an SVG length in pixels: plain or with "px". Other units, percentages
// and anything we do not follow give nothing.
std::optional<double> svgPixels(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.ends_with("px")) text.remove_suffix(2);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "120px" gives 120, while "50%" stops at the percent sign and
    // gives nothing.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The quoted value of attribute NAME in the tag TAG, or nothing.
std::optional<std::string_view> svgAttribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // The name must follow white space, so that a search for "width" passes over the end of
        // "stroke-width" and goes on to the next match.
        const bool wordStart = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (!wordStart || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        // The closing quote must be the same character as the opening one, so the other kind may
        // stand inside the value.
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// The size SDL_image gives an SVG drawn at its own size, read from the <svg> tag alone:
// its width and height, else its viewBox's. Drawing the whole picture just to learn its
// size cost more at start-up than drawing it on screen (the title's backdrop is larger
// at its own size than on a phone). Nothing when the tag holds forms we do not follow;
// the caller then draws the picture once to find out.
std::optional<std::pair<int, int>> svgSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(16384, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer is cut to what was read. One that cannot be opened leaves an
    // empty head, in which no tag is found.
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t open = head.find("<svg");
    const size_t close = open == std::string::npos ? std::string::npos : head.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    std::string tag = head.substr(open, close - open);
    // svgAttribute skips only plain spaces around the equals sign, and viewBox numbers may be
    // split over lines, so other white space is turned into spaces first.
    for (char& c : tag)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::optional<double> width, height;
    if (auto w = svgAttribute(tag, "width")) {
        // A width that is present but not understood gives up at once instead of falling back to
        // the viewBox, which could give a different size from the drawn one.
        if (!(width = svgPixels(*w))) return std::nullopt;
    }
    if (auto h = svgAttribute(tag, "height")) {
        if (!(height = svgPixels(*h))) return std::nullopt;
    }
    if (!width || !height) {
        auto box = svgAttribute(tag, "viewBox");
        if (!box) return std::nullopt;
        std::string numbers(*box);
        // The numbers may be separated by commas or spaces; the stream below splits only at white
        // space.
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream read(numbers);
        double x = 0, y = 0, w = 0, h = 0;
        if (!(read >> x >> y >> w >> h)) return std::nullopt;
        // Each side falls back on its own: width 200 with a viewBox of "0 0 100 50" and no height
        // gives 200 by 50.
        if (!width) width = w;
        if (!height) height = h;
    }
    // The upper bound keeps the conversion to int within range, and the lower one keeps zero out
    // of the divisions by sprite size in rasterise and paintImage.
    if (*width <= 0 || *height <= 0 || *width > 1e6 || *height > 1e6) return std::nullopt;
    // Fractions round up: a width of 24.5 takes 25 pixels.
    return std::pair{static_cast<int>(std::ceil(*width)), static_cast<int>(std::ceil(*height))};
}

// The common part of two rectangles, or nothing when they do not overlap, which lets paintObject
// skip a whole branch.
std::optional<SDL_Rect> intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&a, &b, &out)) return std::nullopt;
    return out;
}

// Fonts and sprite files, shared by every renderer the host paints with.
class Resources {
public:
    Resources(const AssetCatalog& assets, Log& log, const std::string& fontPath)
        : assets_(assets), log_(log), regular_(fontPath.empty() ? kDefaultFont : fontPath),
          bold_(fontPath.empty() ? kDefaultBoldFont : fontPath) {}

    Log& log() { return log_; }

    // What is known of a sprite file without a renderer. An SVG keeps only its path and size, as
    // it is rasterised from the file for each size asked for; other pictures are kept decoded.
    struct Sprite {
        std::filesystem::path path;
        bool svg = false;
        int width = 0, height = 0;  // as drawn at its own size
        SurfacePtr picture;         // PNG only: the whole picture, to scale from
    };

    // The sprite named NAME, or null (reported once) when it is missing or unreadable.
    const Sprite* sprite(const std::string& name) {
        // A failed sprite is stored as a null entry too, so the file is not tried and reported
        // again at every frame. The pointers handed out stay valid until forgetSprites.
        auto found = sprites_.find(name);
        if (found != sprites_.end()) return found->second.get();
        std::unique_ptr<Sprite> sprite;
        auto path = assets_.spritePath(name);
        if (path && path->extension() == ".svg") {
            // When the tag does not give the size, control falls through to the full load below,
            // which also serves the other picture formats.
            if (auto size = svgSize(*path)) {
                sprite = std::make_unique<Sprite>();
                sprite->path = *path;
                sprite->svg = true;
                std::tie(sprite->width, sprite->height) = *size;
                return sprites_.emplace(name, std::move(sprite)).first->second.get();
            }
        }
        if (path) {
            SurfacePtr natural(IMG_Load(path->string().c_str()));
            if (natural && natural->w > 0 && natural->h > 0) {
                sprite = std::make_unique<Sprite>();
                sprite->path = *path;
                sprite->svg = path->extension() == ".svg";
                sprite->width = natural->w;
                sprite->height = natural->h;
                // An SVG that came this way was drawn only for its size. That picture is dropped,
                // since rasterise draws the file anew at the size needed.
                if (!sprite->svg) sprite->picture = toArgb(natural.get());
            } else {
                log_.error("draw: sprite \"" + name + "\" cannot be read (" + IMG_GetError() + "); drawn as nothing");
            }
        } else {
            log_.error("draw: sprite \"" + name + "\" is not among the assets; drawn as nothing");
        }
        return sprites_.emplace(name, std::move(sprite)).first->second.get();
    }

    // SPRITE rasterised to exactly W x H pixels.
    SurfacePtr rasterise(const Sprite& sprite, int w, int h) {
        SurfacePtr own;
        SDL_Surface* source = sprite.picture.get();
        if (sprite.svg) {
            // The rasteriser keeps the picture's proportions: ask for a size that covers
            // the box, then squeeze the other side to fit like any stretched picture.
            const double k = std::max(double(w) / sprite.width, double(h) / sprite.height);
            // A 100 by 50 picture for a 100 by 100 box has k = 2 and is drawn at 200 by 100, then
            // squeezed to the box. The small subtraction keeps a rounding error such as
            // 10.000000001 from being raised to 11.
            const int rw = std::max(1, static_cast<int>(std::ceil(sprite.width * k - 1e-6)));
            const int rh = std::max(1, static_cast<int>(std::ceil(sprite.height * k - 1e-6)));
            SDL_RWops* file = SDL_RWFromFile(sprite.path.string().c_str(), "rb");
            if (!file) return {};
            SurfacePtr raw(IMG_LoadSizedSVG_RW(file, rw, rh));
            // The sized loader leaves the stream open, so it is closed here whether or not the
            // drawing worked.
            SDL_RWclose(file);
            if (!raw) return {};
            own = toArgb(raw.get());
            // Returns either the failed conversion as null or a picture that already has the exact
            // size; the rest goes through the stretch below.
            if (!own || (own->w == w && own->h == h)) return own;
            source = own.get();
        }
        if (!source) return {};
        SurfacePtr out = newSurface(w, h);
        if (!out || SDL_SoftStretchLinear(source, nullptr, out.get(), nullptr) != 0) return {};
        return out;
    }

    // The UI font at PIXELS size, or null (reported once) when the font file cannot be opened.
    TTF_Font* font(int pixels, bool bold) {
        auto key = std::make_pair(pixels, bold);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second.get();
        const std::string& path = bold ? bold_ : regular_;
        // Without a running TTF library no file is opened and the result is null, so the game goes
        // on without its texts.
        FontPtr font(TTF_WasInit() ? TTF_OpenFont(path.c_str(), pixels) : nullptr);
        if (!font) {
            // Every size and weight has its own cache entry, but the report is kept per file, so a
            // missing font is logged once and not for each text size.
            if (badFonts_.insert(path).second)
                log_.error("draw: font " + path + " cannot be opened (" + TTF_GetError() + "); its texts are not drawn");
        } else if (bold && bold_ == regular_) {
            // A font given in the options serves both weights, so bold has to be made from the
            // regular face by style.
            TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
        }
        return fonts_.emplace(key, std::move(font)).first->second.get();
    }

    // Has to run before TTF_Quit, because closing a font after the library has shut down is not
    // allowed.
    void closeFonts() { fonts_.clear(); }
    // The sprite files are read again when next drawn (a maker changed one).
    void forgetSprites() { sprites_.clear(); }

private:
    // Both references must outlive this object; SdlHost::State hands them on from create.
    const AssetCatalog& assets_;
    Log& log_;
    std::string regular_, bold_;
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::map<std::pair<int, bool>, FontPtr> fonts_;
    std::set<std::string> badFonts_;
};

// Draws the engine's scenes with one renderer and keeps that renderer's textures.
class Painter {
public:
    Painter(SDL_Renderer* renderer, Resources& resources) : renderer_(renderer), resources_(resources) {}

    void paint(Engine& engine) {
        // Counts from 1 in the first paint, which leaves 0 as the mark of a cache entry that has
        // just been made and not yet filled.
        ++frame_;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(renderer_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SDL_Rect screen{0, 0, w, h};
        if (Scene* scene = engine.scene()) paintObject(scene->root(), *scene, screen);
        // The persistent scene is painted second and therefore lies over the current scene; it is
        // painted even when there is no current scene.
        paintObject(engine.persistentScene().root(), engine.persistentScene(), screen);
        SDL_RenderSetClipRect(renderer_, nullptr);
        // Runs after both scenes, when everything in use carries this frame's number. Earlier,
        // textures still to be drawn would look unused.
        dropUnused(sprites_);
        dropUnused(texts_);
    }

    // After a lost device the textures are gone; they are made again on the next paint.
    void forgetTextures() {
        sprites_.clear();
        texts_.clear();
    }

private:
    // A texture with the number of the last frame that asked for it. A failed attempt is kept as
    // well, with a null texture, so that it is not repeated at every paint.
    struct Cached {
        TexturePtr texture;  // null: nothing to draw
        int width = 0, height = 0;
        long frame = 0;
    };
    using SpriteKey = std::tuple<std::string, int, int>;
    using TextKey = std::tuple<std::string, int, bool, Uint32, int, Align>;

    // The limit is a threshold and not a cap: with 300 entries all drawn in this frame, none is
    // dropped. Sprites and texts are counted separately.
    template <class Key>
    void dropUnused(std::map<Key, Cached>& cache) {
        if (cache.size() <= kCacheLimit) return;
        std::erase_if(cache, [&](const auto& entry) { return entry.second.frame != frame_; });
    }

    void paintObject(const Object& object, const Scene& scene, const SDL_Rect& clip) {
        // A hidden or removed object takes its whole branch with it, as its children are reached
        // only from here.
        if (!object.shown() || object.removed()) return;
        const SDL_Rect box = pixelRect(object, scene);
        // Set again for every object, because the branch of an earlier sibling may have left a
        // narrower rectangle in the renderer.
        SDL_RenderSetClipRect(renderer_, &clip);
        if (object.image()) paintImage(*object.image(), box);
        if (object.text()) paintText(*object.text(), box, scene.scale());
        SDL_Rect inner = clip;
        // Only the children are cut to the box; the object's own image and text are drawn under
        // the clip it was given. Without this flag a child may show outside its parent.
        if (object.clipsChildren()) {
            auto both = intersect(clip, box);
            if (!both) return;
            inner = *both;
        }
        // Children come after their parent and in list order, so a later sibling covers an earlier
        // one.
        for (const auto& child : object.children()) paintObject(*child, scene, inner);
    }

    void paintImage(const ImagePart& image, const SDL_Rect& box) {
        if (image.tint.a <= 0 || box.w <= 0 || box.h <= 0) return;
        const Uint8 r = channel(image.tint.r), g = channel(image.tint.g), b = channel(image.tint.b),
                    a = channel(image.tint.a);
        // An image without a sprite is a plain rectangle in its tint, blended by the tint's alpha.
        if (image.sprite.empty()) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, r, g, b, a);
            SDL_RenderFillRect(renderer_, &box);
            return;
        }
        const Resources::Sprite* sprite = resources_.sprite(image.sprite.name);
        if (!sprite) return;
        SDL_Rect dst = box;
        if (image.preserveAspect) {
            // The smaller factor makes the whole picture fit: 100 by 50 in a 60 by 60 box gives k
            // = 0.6, so 60 by 30, placed 15 pixels down. The lower bound of 1 keeps very thin
            // pictures from vanishing.
            const double k = std::min(double(box.w) / sprite->width, double(box.h) / sprite->height);
            dst.w = std::max(1, static_cast<int>(std::lround(sprite->width * k)));
            dst.h = std::max(1, static_cast<int>(std::lround(sprite->height * k)));
            dst.x = box.x + (box.w - dst.w) / 2;
            dst.y = box.y + (box.h - dst.h) / 2;
        }
        // Only the raster is limited; dst keeps its full size and the copy below stretches the
        // texture over it.
        const int rw = std::min(dst.w, kLargestRaster), rh = std::min(dst.h, kLargestRaster);
        // The size is part of the key, so a sprite shown at two sizes has two textures. After a
        // resize the old ones stay until dropUnused removes them.
        Cached& cached = sprites_[SpriteKey{image.sprite.name, rw, rh}];
        if (cached.frame == 0) {
            if (SurfacePtr picture = resources_.rasterise(*sprite, rw, rh)) {
                cached.texture.reset(SDL_CreateTextureFromSurface(renderer_, picture.get()));
                if (cached.texture) {
                    SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(cached.texture.get(), SDL_ScaleModeLinear);
                }
            }
            // Reported once per sprite name in each painter, even when several sizes fail.
            if (!cached.texture && failed_.insert(image.sprite.name).second)
                resources_.log().error("draw: sprite \"" + image.sprite.name + "\" cannot be drawn (" + SDL_GetError() +
                                       ")");
        }
        cached.frame = frame_;
        if (!cached.texture) return;
        // Tint and alpha are settings of the texture, which may be shared by objects with
        // different tints, so they are set before every copy.
        SDL_SetTextureColorMod(cached.texture.get(), r, g, b);
        SDL_SetTextureAlphaMod(cached.texture.get(), a);
        SDL_RenderCopy(renderer_, cached.texture.get(), nullptr, &dst);
    }

    void paintText(const TextPart& text, const SDL_Rect& box, float scale) {
        if (text.value.empty() || text.color.a <= 0) return;
        // The font is opened at its size on screen instead of being stretched: text size 24 at
        // scale 1.5 is drawn with a 36 pixel font.
        const int pixels = std::clamp(static_cast<int>(std::lround(text.size * scale)), 1, 2000);
        // Colour is drawn into the texture and so belongs to the key; (1, 0.5, 0) becomes
        // 0xFF8000. Alpha is left out and applied at the copy, so a fading text keeps using one
        // texture.
        const Uint32 rgb = Uint32(channel(text.color.r)) << 16 | Uint32(channel(text.color.g)) << 8 |
                           Uint32(channel(text.color.b));
        // The box width decides where lines wrap, so a changed width needs a new layout. The
        // height only moves the finished block and is not in the key.
        Cached& cached = texts_[TextKey{text.value, pixels, text.bold, rgb, box.w, text.align}];
        if (cached.frame == 0) renderText(cached, text, pixels, box.w);
        cached.frame = frame_;
        if (!cached.texture) return;
        // The block is centred vertically. A text taller than its box has a negative offset and
        // runs over by about the same amount at top and bottom.
        SDL_Rect dst{box.x, box.y + (box.h - cached.height) / 2, cached.width, cached.height};
        // Places the block within the box; the lines were already aligned within the block by
        // renderText, and both steps are needed for the line to sit right.
        if (text.align == Align::Center) dst.x += (box.w - cached.width) / 2;
        if (text.align == Align::Right) dst.x += box.w - cached.width;
        SDL_SetTextureAlphaMod(cached.texture.get(), channel(text.color.a));
        SDL_RenderCopy(renderer_, cached.texture.get(), nullptr, &dst);
    }

    // Lays the wrapped lines out into one picture, each line aligned within the widest.
    void renderText(Cached& cached, const TextPart& text, int pixels, int boxWidth) {
        TTF_Font* font = resources_.font(pixels, text.bold);
        if (!font) return;
        auto measure = [font](const std::string& run) {
            int w = 0, h = 0;
            TTF_SizeUTF8(font, run.c_str(), &w, &h);
            return w;
        };
        const SDL_Color color{channel(text.color.r), channel(text.color.g), channel(text.color.b), 255};
        std::vector<SurfacePtr> lines;
        int width = 0;
        for (const std::string& line : wrapText(text.value, boxWidth, measure)) {
            // TTF makes no picture of an empty text, so a blank line is held as null. It still
            // counts in the list and keeps its line's height.
            lines.emplace_back(line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), color));
            if (lines.back()) width = std::max(width, lines.back()->w);
        }
        // A line's picture can reach a pixel below the next line's top (low marks like
        // "_" do): the block is as tall as the lowest ink, not just lines times skip.
        const int skip = TTF_FontLineSkip(font);
        int height = skip * static_cast<int>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i]) height = std::max(height, static_cast<int>(i) * skip + lines[i]->h);
        if (width <= 0 || height <= 0) return;
        SurfacePtr block = newSurface(width, height);
        if (!block) return;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i]) continue;
            // Copies the pixels with their alpha. Blending onto the see-through block would
            // already multiply the colour by alpha, and the later draw would do so again, leaving
            // dark edges round the letters.
            SDL_SetSurfaceBlendMode(lines[i].get(), SDL_BLENDMODE_NONE);
            SDL_Rect at{0, static_cast<int>(i) * skip, lines[i]->w, lines[i]->h};
            if (text.align == Align::Center) at.x = (width - at.w) / 2;
            if (text.align == Align::Right) at.x = width - at.w;
            SDL_BlitSurface(lines[i].get(), nullptr, block.get(), &at);
        }
        cached.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
        if (!cached.texture) return;
        SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
        cached.width = width;
        cached.height = height;
    }

    SDL_Renderer* renderer_;
    Resources& resources_;
    std::map<SpriteKey, Cached> sprites_;
    std::map<TextKey, Cached> texts_;
    std::set<std::string> failed_;
    long frame_ = 0;
};

// A software renderer drawing into a surface of its own: screenshots, and every
// picture of a headless run.
struct Offscreen {
    SurfacePtr surface;
    RendererPtr renderer;
    std::unique_ptr<Painter> painter;
};

}  // namespace

std::optional<std::pair<int, int>> svgSizeFromTag(const std::filesystem::path& file) { return svgSize(file); }

// Loads the whole picture and gives the size of the result, which is the size svgSize has to
// arrive at from the tag alone.
std::optional<std::pair<int, int>> svgSizeDrawn(const std::filesystem::path& file) {
    SurfacePtr natural(IMG_Load(file.string().c_str()));
    if (!natural) return std::nullopt;
    return std::pair{natural->w, natural->h};
}

// Everything the host owns. The three flags record which libraries were started, so the destructor
// also cleans up correctly when create gives up half-way.
struct SdlHost::State {
    State(const HostOptions& options, const AssetCatalog& assets, Log& log)
        : options(options), log(log), resources(assets, log, options.fontPath) {}

    // The order matters: painters free their textures before the renderer goes, the renderer goes
    // before its window, and the fonts are closed before TTF_Quit. The video subsystem, on which
    // the window rests, is shut down last.
    ~State() {
        offscreen.reset();
        windowPainter.reset();
        renderer.reset();
        window.reset();
        resources.closeFonts();
        if (ttfUp) TTF_Quit();
        if (imageUp) IMG_Quit();
        audio.reset();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window coordinates to the renderer's pixels, which differ on high-density screens.
    std::pair<float, float> toPixels(float x, float y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        if (ww <= 0 || wh <= 0) return {x, y};
        return {x * float(width) / float(ww), y * float(height) / float(wh)};
    }

    HostOptions options;
    Log& log;
    Resources resources;
    bool videoUp = false, imageUp = false, ttfUp = false;
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<Painter> windowPainter;
    std::unique_ptr<Offscreen> offscreen;
    std::unique_ptr<SdlAudio> audio;
    // The picture's size in renderer pixels, not in window units; in a headless run it is the size
    // asked for in the options.
    int width = 0, height = 0;
    bool background = false;
    bool repaint = false;  // the window lost its picture (exposed, device reset)
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // The time the next frame is due, on the clock of seconds().
    double nextFrame = 0;
};

SdlHost::SdlHost(std::unique_ptr<State> state) : s_(std::move(state)) {}
SdlHost::~SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::create(const HostOptions& options, const AssetCatalog& assets, Log& log,
                                         std::string& error) {
    auto s = std::make_unique<State>(options, assets, log);
    if (options.headless) {
        // A headless host has no window, renderer or window painter, and the methods below test
        // for these before using them.
        s->width = std::max(1, options.width);
        s->height = std::max(1, options.height);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        // Set as soon as the subsystem is up, so that every later return shuts it down again
        // through the destructor.
        s->videoUp = true;
        // Without a display SDL quietly falls back to a driver that shows nothing, and
        // the game would play on in a window nobody can see. Only a developer who asks
        // for such a driver by name gets one.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        // With "dummy" chosen by SDL and the variable unset this is an error; with the variable
        // set to "dummy" the run goes on.
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            error = "no display (SDL found only its \"" + driver + "\" video driver)";
            return nullptr;
        }
        s->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         std::max(1, options.width), std::max(1, options.height),
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!s->window) {
            error = SDL_GetError();
            return nullptr;
        }
        s->renderer.reset(SDL_CreateRenderer(s->window.get(), -1, SDL_RENDERER_ACCELERATED));
        // A machine without a usable graphics driver still gets a window, drawn by the processor.
        if (!s->renderer) s->renderer.reset(SDL_CreateRenderer(s->window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!s->renderer) {
            error = SDL_GetError();
            return nullptr;
        }
        // A high-density window has more pixels than the units asked for, so the size is read back
        // from the renderer.
        SDL_GetRendererOutputSize(s->renderer.get(), &s->width, &s->height);
        s->windowPainter = std::make_unique<Painter>(s->renderer.get(), s->resources);
    }
    s->imageUp = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    // Not fatal: the failure is logged here and Resources::font then returns null for every size.
    if (TTF_Init() == 0)
        s->ttfUp = true;
    else
        log.error(std::string("draw: no text rendering (") + TTF_GetError() + ")");
    s->audio = std::make_unique<SdlAudio>(!options.headless, assets, log);
    return std::unique_ptr<SdlHost>(new SdlHost(std::move(s)));
}

std::vector<HostEvent> SdlHost::poll() {
    std::vector<HostEvent> events;
    if (!s_->window) return events;
    // Reports only a change of state, so a minimise that arrives together with the system's own
    // background event gives one Background and not two.
    auto goBackground = [&](bool background) {
        if (s_->background == background) return;
        s_->background = background;
        events.push_back({background ? HostEventKind::Background : HostEventKind::Foreground});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.push_back({HostEventKind::Quit}); break;
            case SDL_MOUSEBUTTONDOWN:
                // A finger also sends a mouse click; its own event is the one we take.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    auto [x, y] = s_->toPixels(float(e.button.x), float(e.button.y));
                    events.push_back({HostEventKind::Tap, x, y});
                }
                break;
            case SDL_FINGERDOWN:
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the pixel size directly: 0.5 of 800 is 400. toPixels is for mouse positions.
                events.push_back(
                    {HostEventKind::Tap, e.tfinger.x * float(s_->width), e.tfinger.y * float(s_->height)});
                break;
            case SDL_APP_WILLENTERBACKGROUND: goBackground(true); break;
            case SDL_APP_DIDENTERFOREGROUND: goBackground(false); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The window's textures did not survive the reset; the offscreen painter uses a
                // software renderer and keeps its own.
                if (s_->windowPainter) s_->windowPainter->forgetTextures();
                s_->repaint = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED: goBackground(true); break;
                    case SDL_WINDOWEVENT_RESTORED: goBackground(false); break;
                    case SDL_WINDOWEVENT_EXPOSED: s_->repaint = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int w = 0, h = 0;
                        SDL_GetRendererOutputSize(s_->renderer.get(), &w, &h);
                        s_->repaint = true;
                        // A size of zero is ignored and the last usable one kept. An unchanged
                        // size gives no event, but the window is still repainted.
                        if (w > 0 && h > 0 && (w != s_->width || h != s_->height)) {
                            s_->width = w;
                            s_->height = h;
                            events.push_back({HostEventKind::Resized, 0, 0, w, h});
                        }
                        break;
                    }
                    default: break;
                }
                break;
            default: break;
        }
    }
    return events;
}

void SdlHost::present(Engine& engine) {
    if (!s_->windowPainter) return;
    // An unchanged picture is not painted again. The engine's flag covers changes in the scenes,
    // and repaint covers a window that lost its contents.
    if (!engine.needsRedraw() && !s_->repaint) return;
    s_->windowPainter->paint(engine);
    SDL_RenderPresent(s_->renderer.get());
    engine.clearRedraw();
    s_->repaint = false;
}

bool SdlHost::screenshot(Engine& engine, const std::string& pngPath, std::string& error) {
    const int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
    auto& off = s_->offscreen;
    // The surface and its painter are kept between screenshots, textures included, and rebuilt
    // only when the engine's screen size changes.
    if (!off || off->surface->w != w || off->surface->h != h) {
        off.reset();
        auto made = std::make_unique<Offscreen>();
        made->surface = newSurface(w, h);
        if (made->surface) made->renderer.reset(SDL_CreateSoftwareRenderer(made->surface.get()));
        if (!made->renderer) {
            error = std::string("cannot make a picture to draw into: ") + SDL_GetError();
            return false;
        }
        made->painter = std::make_unique<Painter>(made->renderer.get(), s_->resources);
        // Stored only once complete. After a failure above, the slot stays empty and the next call
        // tries again.
        off = std::move(made);
    }
    // Paints whether or not a redraw is due and leaves the engine's redraw flag set, so a
    // screenshot does not cost the window its next frame.
    off->painter->paint(engine);
    // The renderer may hold its commands back in a batch; without the flush the surface could be
    // saved before they are carried out.
    SDL_RenderFlush(off->renderer.get());
    if (IMG_SavePNG(off->surface.get(), pngPath.c_str()) != 0) {
        error = "cannot write " + pngPath + ": " + IMG_GetError();
        return false;
    }
    return true;
}

Audio& SdlHost::audio() { return *s_->audio; }

double SdlHost::seconds() const {
    // Counted from the making of State on a steady clock, so a change of the system time does not
    // disturb the frame timing.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_->started).count();
}

void SdlHost::waitForNextFrame(int framesPerSecond) {
    const double period = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
    const double now = seconds();
    // Adding to the due time, not to the present time, keeps the rate even. At 50 frames a second
    // with a frame due at 1.00 and the time now 1.01, the next is due at 1.02 and the sleep is
    // 0.01. A frame late by less than one period is made up by shorter waits.
    s_->nextFrame += period;
    // After a stall (a dialog, a debugger) start afresh instead of racing to catch up.
    if (s_->nextFrame < now - period) s_->nextFrame = now;
    if (s_->nextFrame > now) std::this_thread::sleep_for(std::chrono::duration<double>(s_->nextFrame - now));
}

void SdlHost::showErrorDialog(const std::string& title, const std::string& text) {
    if (!s_->window) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), s_->window.get());
}

void SdlHost::setClipboardText(const std::string& text) {
    if (!s_->window) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) s_->log.error(std::string("host: clipboard: ") + SDL_GetError());
}

void SdlHost::openUrl(const std::string& address) {
    if (!s_->window) {
        s_->log.info("host: headless, not opening " + address);
        return;
    }
    if (SDL_OpenURL(address.c_str()) != 0) s_->log.error("host: cannot open " + address + ": " + SDL_GetError());
}

void SdlHost::reloadAssets() {
    // Both layers have to be emptied: the painters' textures were made from the old files, and the
    // stored sizes and pictures would otherwise be used to make them again.
    s_->resources.forgetSprites();
    if (s_->windowPainter) s_->windowPainter->forgetTextures();
    if (s_->offscreen && s_->offscreen->painter) s_->offscreen->painter->forgetTextures();
    if (s_->audio) s_->audio->forgetSounds();
    // The engine does not count this as a change to its scenes, so the repaint has to be asked for
    // here.
    s_->repaint = true;
}

void SdlHost::setTitle(const std::string& title) {
    if (s_->window) SDL_SetWindowTitle(s_->window.get(), title.c_str());
}

int SdlHost::width() const { return s_->width; }
int SdlHost::height() const { return s_->height; }

// The image is written only after loading and conversion have succeeded; on failure it is left as
// it was and the error is set.
bool readPng(const std::string& path, PixelImage& image, std::string& error) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 names the byte order in memory, red first on every machine, which is what the
    // indexing by x * 4 below relies on.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found through the pitch, as a surface may pad them beyond width times 4; the
        // target is packed without gaps.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) + static_cast<size_t>(x)] =
                Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
    return true;
}

}  // namespace wr
