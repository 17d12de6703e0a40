/*
 * Finds attributes in an `<svg>` tag by plain text search, with no XML parser. svgSizeFromTag and
 * svgStretchedTo each cut the tag out, from "<svg" up to but not including the next ">", and look
 * into it through findSvgAttribute, directly or by way of svgAttribute. The functions share no
 * state, and a form they cannot follow ends in an empty optional.
 */
#include "hosts/sdl/svg_tag.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace wr {

namespace {

// A number as an SVG length in pixels: plain or with "px". Other units, percentages
// and anything we do not follow give nothing.
std::optional<double> svgPixels(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.ends_with("px")) text.remove_suffix(2);
    double value = 0;
    // The number must use up all that is left: "12.5px" gives 12.5, while "50%" stops at the
    // percent sign and gives nothing, as does an empty text.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SvgAttributeAt> findSvgAttribute(std::string_view tag, std::string_view name) {
    const auto space = [&](size_t i) { return i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])); };
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        size_t i = at + name.size();
        while (space(i)) ++i;
        // A hit counts only as a whole name, with white space before it and "=" after it: looking
        // for "width" passes over "stroke-width". Testing for 0 first keeps at - 1 from wrapping
        // round.
        if (at == 0 || !space(at - 1) || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (space(i)) ++i;
        SvgAttributeAt found{at, i + 1, 0, false};
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return found;
        // Only the same kind of quote closes the value, so the other kind may stand inside it.
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return found;
        found.valueEnd = close;
        found.quoted = true;
        return found;
    }
    return std::nullopt;
}

std::optional<std::string_view> svgAttribute(std::string_view tag, std::string_view name) {
    const auto found = findSvgAttribute(tag, name);
    if (!found || !found->quoted) return std::nullopt;
    // The result is a view into TAG's characters, so it must not outlive them or be used after
    // they change.
    return tag.substr(found->valueBegin, found->valueEnd - found->valueBegin);
}

// Read from the tag because drawing the whole picture just to learn its size cost more at
// start-up than drawing it on screen (the title's backdrop is larger at its own size than
// on a phone).
std::optional<std::pair<int, int>> svgSizeFromTag(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(16384, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read; a file that did not open leaves this empty, and the search
    // below then finds no tag.
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t open = head.find("<svg");
    const size_t close = open == std::string::npos ? std::string::npos : head.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    std::string tag = head.substr(open, close - open);
    // svgPixels trims spaces only, so other white space is made into spaces first.
    for (char& c : tag)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::optional<double> width, height;
    if (auto w = svgAttribute(tag, "width")) {
        // A width that is there but unreadable, such as "100%", ends the attempt; the viewBox
        // stands in only for a missing one.
        if (!(width = svgPixels(*w))) return std::nullopt;
    }
    if (auto h = svgAttribute(tag, "height")) {
        if (!(height = svgPixels(*h))) return std::nullopt;
    }
    if (!width || !height) {
        auto box = svgAttribute(tag, "viewBox");
        if (!box) return std::nullopt;
        std::string numbers(*box);
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream read(numbers);
        double x = 0, y = 0, w = 0, h = 0;
        if (!(read >> x >> y >> w >> h)) return std::nullopt;
        // Each side is filled in by itself: width="200" with viewBox "0 0 100 50" gives 200 x 50.
        if (!width) width = w;
        if (!height) height = h;
    }
    // The upper bound also keeps the casts to int below in range.
    if (*width <= 0 || *height <= 0 || *width > 1e6 || *height > 1e6) return std::nullopt;
    return std::pair{static_cast<int>(std::ceil(*width)), static_cast<int>(std::ceil(*height))};
}

std::optional<std::string> svgStretchedTo(std::string_view content, int width, int height) {
    const size_t open = content.find("<svg");
    const size_t close = open == std::string_view::npos ? std::string_view::npos : content.find('>', open);
    if (close == std::string_view::npos || width <= 0 || height <= 0) return std::nullopt;
    std::string tag(content.substr(open, close - open));
    if (!svgAttribute(tag, "viewBox")) return std::nullopt;  // nothing to scale the drawing from
    // Old settings are removed, repeated ones too, so that each name stands once after the
    // insertion. The search starts afresh after each erase, as the offsets have moved.
    for (const char* name : {"width", "height", "preserveAspectRatio"})
        while (auto found = findSvgAttribute(tag, name)) {
            if (!found->quoted) return std::nullopt;  // a form we do not follow
            tag.erase(found->begin, found->valueEnd + 1 - found->begin);
        }
    // 4 is the length of "<svg", so the new attributes come right after the tag's name.
    tag.insert(4, " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                      "\" preserveAspectRatio=\"none\"");
    std::string out;
    out.reserve(content.size() + 64);
    // CLOSE is the place of ">", which TAG left out, so the last piece brings it back.
    out.append(content.substr(0, open)).append(tag).append(content.substr(close));
    return out;
}

}  // namespace wr
