#pragma once
// An SVG's <svg> tag read and rewritten as text, without drawing the picture: its own
// size, and the tag made to draw the picture stretched to another. Only the forms our
// sprites use are followed; anything else gives nothing, and the caller draws the
// picture as SDL_image would.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wr {

// Where attribute NAME stands in the tag TAG: from its name to just past its closing
// quote, its value in between. Nothing when TAG does not name it; not `quoted` when it
// does in a form we do not follow (a value without quotes, or without its closing one).
struct SvgAttributeAt {
    size_t begin = 0, valueBegin = 0, valueEnd = 0;
    bool quoted = false;
};
std::optional<SvgAttributeAt> findSvgAttribute(std::string_view tag, std::string_view name);

// The quoted value of attribute NAME in the tag TAG, or nothing.
std::optional<std::string_view> svgAttribute(std::string_view tag, std::string_view name);

// The size SDL_image gives the SVG FILE drawn at its own size, read from its <svg> tag
// alone: its width and height, else its viewBox's. It must agree with svgSizeDrawn
// (sdl_sprite_raster.h) for every sprite we ship, or pictures would be drawn at the wrong size.
std::optional<std::pair<int, int>> svgSizeFromTag(const std::filesystem::path& file);

// The SVG text CONTENT with its <svg> tag made to draw exactly WIDTH x HEIGHT, the
// drawing stretched from its viewBox to fill it (preserveAspectRatio="none"), so that a
// stretched sprite is rasterised at the size it shows instead of drawn with its own
// proportions and squeezed. Nothing when the tag has no viewBox or a form we do not follow.
std::optional<std::string> svgStretchedTo(std::string_view content, int width, int height);

}  // namespace wr
