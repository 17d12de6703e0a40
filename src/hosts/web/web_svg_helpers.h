#pragma once
// The page's drawing helpers (web/witchroom-page.js): workers with nanosvg of their own
// (witchroom-draw.wasm) that draw the game's SVG pictures beside its frames. The page
// starts them while the game downloads; what they are asked before they are up they keep,
// and where they cannot start (no workers, ?helpers=off) there are none and the game
// draws every picture itself.

#include "hosts/sdl/sdl_sprite_raster.h"

namespace wr {

class PageSvgHelpers : public SvgHelpers {
public:
    int room() const override;
    bool ask(int job, const std::string& text, int w, int h, bool now) override;
    void hurry(int job) override;
    bool finished(int job, int& w, int& h) override;
    void take(int job, unsigned char* pixels) override;
    void drop(int job) override;
};

}  // namespace wr
