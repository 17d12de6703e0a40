#pragma once
// Whole numbers read from text: scene files, scripts, options, stored values.

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace wr {

// TEXT as a decimal integer of type T: nothing for an empty text, anything but digits
// after an optional '-', or a value T cannot hold.
template <std::integral T>
std::optional<T> parseInteger(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace wr
