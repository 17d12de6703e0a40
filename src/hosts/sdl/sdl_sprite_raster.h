#pragma once
// The sprites' files made into pictures at the size they are drawn: a PNG scaled from the
// whole picture, an SVG drawn at that size by SDL_image (stretched in its own tag where
// its proportions differ), read from the raster cache where it has them and put into it
// where it has not. What draws them, and keeps them as textures, is the painter.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"
#include "raster/raster_cache.h"
#include "scenefile/assets.h"

struct SDL_Surface;

namespace wr {

struct SdlSurfaceFree {
    void operator()(SDL_Surface* surface) const;
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;
// A clear picture of W x H pixels in the format everything is drawn in (ARGB8888), or null.
SdlSurfacePtr newArgbSurface(int w, int h);
// The format of the pictures drawn from SVG: ARGB8888 on the desktop; in the browser the
// bytes nanosvg writes (R, G, B, A: ABGR8888), which WebGL takes as they are.
extern const uint32_t kSvgPixelFormat;
// That order as the raster cache names it ("" for ARGB8888, its plain one).
extern const char* const kSvgPixelOrder;

// Helpers that draw SVG pictures beside the frames (the browser's workers, each with a
// nanosvg of its own): a picture asked for now is there a few frames later.
class SvgHelpers {
public:
    virtual ~SvgHelpers() = default;
    // How many more pictures the helpers would take now; -1 when there are none at all
    // (they could not start), and never will be.
    virtual int room() const = 0;
    // Hands TEXT (an SVG) over to be drawn as SDL_image draws one asked for W x H (96 DPI,
    // the largest scale that fits, the size rounded up), as job JOB; false when no helper
    // takes it. NOW: a frame waits for it; it goes before every other waiting, room or not.
    virtual bool ask(int job, const std::string& text, int w, int h, bool now) = 0;
    // JOB, asked earlier, is wanted now: it goes before the others still waiting.
    virtual void hurry(int job) = 0;
    // Whether JOB is finished, with its picture's size in W x H (0 x 0: it could not be drawn).
    virtual bool finished(int job, int& w, int& h) = 0;
    // A finished JOB's pixels (R, G, B, A) into PIXELS, W x H x 4 bytes; the job ends.
    virtual void take(int job, unsigned char* pixels) = 0;
    // JOB is no longer wanted: its picture, when it comes, is thrown away.
    virtual void drop(int job) = 0;
};

class SdlSpriteRaster {
public:
    struct Sprite {
        std::filesystem::path path;
        bool svg = false;
        int width = 0, height = 0;                   // as drawn at its own size
        SdlSurfacePtr picture;                       // PNG only: the whole picture, to scale from
        uint64_t contentHash = 0, contentBytes = 0;  // SVG: its content as last read
    };

    SdlSpriteRaster(const AssetCatalog& assets, Log& log);
    ~SdlSpriteRaster();
    SdlSpriteRaster(const SdlSpriteRaster&) = delete;
    SdlSpriteRaster& operator=(const SdlSpriteRaster&) = delete;

    // The sprite named NAME, or null (reported once) when it is missing or unreadable.
    // It stays where it is until forgetFiles. Not REPORT: a missing one is not reported
    // (nor remembered) yet, for a picture that is not shown.
    Sprite* sprite(const std::string& name, bool report = true);
    // The sprite named NAME if it has been looked at already, else null (its file unread).
    const Sprite* known(const std::string& name) const {
        auto found = sprites_.find(name);
        return found == sprites_.end() ? nullptr : found->second.get();
    }
    // SPRITE rasterised to exactly W x H pixels, or null. The picture may lie in memory
    // that the next call reuses: make it a texture first. A picture that rasteriseAhead
    // has begun is finished here at once.
    SdlSurfacePtr rasterise(Sprite& sprite, int w, int h);
    // The same picture drawn ahead of need, a part at a time while TIMELEFT says there is
    // time: DONE says whether it is whole (the picture, or null when it cannot be drawn);
    // if not, the next call for it goes on where this one stopped. One picture is
    // underway at a time: asking for another sets the first aside. Where SVGs are drawn
    // in one go (the desktop's SDL_image), it is rasterise.
    SdlSurfacePtr rasteriseAhead(Sprite& sprite, int w, int h, const std::function<bool()>& timeLeft, bool& done);
    // Whether rasteriseAhead draws a part at a time (the browser's nanosvg) rather than
    // whole pictures.
    static bool drawsInSteps();
    // Pictures drawn ahead are drawn by HELPERS, several at once, where they have started:
    // rasteriseAhead hands an SVG over and has it done in a later call. A picture wanted at
    // once is still drawn here (what a helper was drawing of it is dropped).
    void useHelpers(std::unique_ptr<SvgHelpers> helpers) { helpers_ = std::move(helpers); }
    // SPRITE at W x H handed to the helpers as a frame that waits for it would hand it, unless
    // the raster cache holds it; nothing is taken back yet.
    void askNow(Sprite& sprite, int w, int h);
    // SPRITE at W x H for a frame that waits for it: from the cache or a helper, DONE once
    // it is here; else handed to the helpers before anything else they have to draw.
    SdlSurfacePtr rasteriseForFrame(Sprite& sprite, int w, int h, bool& done);
    // Whether pictures drawn ahead go to the helpers, and whether they would take one more.
    bool drawsAside() const { return helpers_ && helpers_->room() >= 0; }
    bool helpersHaveRoom() const { return helpers_ && helpers_->room() > 0; }
    // Whether any picture is with the helpers.
    bool withHelpers() const { return !jobs_.empty(); }
    // For a picture that is only to be kept for later (a hidden one): whether the raster
    // cache holds SPRITE at W x H, and whether it would take one more of that size.
    bool keeps(Sprite& sprite, int w, int h);
    bool wouldKeep(int w, int h) const;
    // Whether SPRITE's picture at W x H would come from the raster cache, read by readKept:
    // the cache holds it and neither the helpers nor a drawing underway have it.
    bool readsKept(Sprite& sprite, int w, int h) { return keeps(sprite, w, h) && !underway(&sprite, w, h); }
    // Reads that picture into PIXELS, W x H in kSvgPixelFormat, rows of W * 4 bytes. False
    // when the entry turned out damaged (the cache has dropped it, and says so).
    bool readKept(const Sprite& sprite, int w, int h, void* pixels);
    // A picture whose size comes out of drawing it (a text, in ARGB), kept in the raster
    // cache under SOURCE, all it is drawn from: read back, or null where it is not kept
    // (or SOURCE is empty: nothing tells what it was drawn from).
    SdlSurfacePtr readKeptBySource(const std::string& source);
    // PICTURE kept so (written with the other pictures drawn lately).
    void keepBySource(const std::string& source, const SDL_Surface& picture);
    // Whether the picture underway (or one of those with the helpers) is SPRITE's at W x H.
    bool underway(const Sprite* sprite, int w, int h) const;
    // The files are read again when next drawn (a maker changed one).
    void forgetFiles();

    // Pictures drawn from SVG are read from CACHE where it has them and put into it
    // where it has not; without one every picture is drawn.
    void useRasterCache(std::unique_ptr<RasterCache> cache) { raster_ = std::move(cache); }
    // Writes the pictures drawn since the last call into the cache while TIMELEFT says
    // there is time (null: all of them).
    void keepPictures(const std::function<bool()>& timeLeft) {
        if (raster_) raster_->writePending(timeLeft);
    }
    bool hasPicturesToKeep() const { return raster_ && raster_->hasPending(); }

private:
    struct Drawing;
    struct Source;
    // A picture with the helpers.
    struct Job {
        int id = 0;
        const Sprite* sprite = nullptr;
        int w = 0, h = 0;
        RasterKey key;
        // A test for the job of SPRITE at W x H.
        static auto of(const Sprite* sprite, int w, int h) {
            return [=](const Job& j) { return j.sprite == sprite && j.w == w && j.h == h; };
        }
    };
    // SPRITE at W x H from the cache into OUT, or what drawing it takes into SOURCE; false
    // when it cannot be drawn. LOOKONLY: a picture the cache holds is not read (neither
    // OUT nor SOURCE is set).
    bool source(Sprite& sprite, int w, int h, SdlSurfacePtr& out, std::optional<Source>& source, bool lookOnly = false);
    // rasteriseAhead by the helpers; NOW: a frame waits for it.
    SdlSurfacePtr askHelpers(Sprite& sprite, int w, int h, bool& done, bool now = false);
    std::vector<Job>::iterator job(const Sprite* sprite, int w, int h);
    void handOver(Sprite& sprite, int w, int h, const Source& source, bool now = false);
    // A finished job's picture (PW x PH as drawn), fitted and kept as draw does; the job ends.
    SdlSurfacePtr takeFromHelper(std::vector<Job>::iterator asked, int pw, int ph);
    // A picture drawn whole for KEY at W x H: fitted to that size, put into the cache.
    SdlSurfacePtr finish(const RasterKey& key, int w, int h, SdlSurfacePtr own);
    // Goes on drawing DRAWING while TIMELEFT says there is time (null: to the end); true
    // once it is whole, with the picture in OUT (null when it could not be drawn).
    bool draw(Drawing& drawing, const std::function<bool()>& timeLeft, SdlSurfacePtr& out);
    // SPRITE at W x H from the cache into OUT, or a drawing of it begun; false when it
    // cannot be drawn.
    bool begin(Sprite& sprite, int w, int h, SdlSurfacePtr& out, std::unique_ptr<Drawing>& drawing);
    bool readCached(const RasterKey& key);
    SdlSurfacePtr takeCached(int w, int h);

    const AssetCatalog& assets_;
    Log& log_;
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::unique_ptr<RasterCache> raster_;
    std::vector<unsigned char> scratch_;  // pixels read from the raster cache, up to kScratchBytes
    std::vector<unsigned char> large_;    // a larger picture's, only until it is a texture
    std::unique_ptr<Drawing> underway_;   // the picture rasteriseAhead is drawing
    std::unique_ptr<SvgHelpers> helpers_;
    std::vector<Job> jobs_;               // the pictures with the helpers, in the order asked
    int nextJob_ = 1;
};

// An SVG's own size as SDL_image gives it by drawing the picture, which svgSizeFromTag
// (svg_tag.h) must agree with.
std::optional<std::pair<int, int>> svgSizeDrawn(const std::filesystem::path& file);

}  // namespace wr
