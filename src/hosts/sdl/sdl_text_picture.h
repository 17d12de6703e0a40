#pragma once
// A scene's text drawn into one picture, for the painter to keep as a texture: its lines
// wrapped to the box by the game's line rules (sdl_text_layout.h), each aligned within the
// widest, in the UI font at its pixel size. SDL_ttf itself stays in the .cpp file.

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "hosts/sdl/sdl_fonts.h"
#include "hosts/sdl/sdl_sprite_raster.h"

namespace wr {

// TEXT at PIXELS size in colour RGB (0xRRGGBB) for a box BOXWIDTH pixels wide, or null
// when there is nothing to draw or its font cannot be opened.
SdlSurfacePtr textPicture(SdlFonts& fonts, const TextPart& text, int pixels, int boxWidth, uint32_t rgb);

// All that picture is drawn from, to keep it under in the raster cache: the text and
// how it is set, the fonts and the line rules. Empty where the fonts cannot tell.
std::string textPictureSource(SdlFonts& fonts, const TextPart& text, int pixels, int boxWidth, uint32_t rgb);

}  // namespace wr
