#pragma once
// Whether a text the game wrote is UTF-8 throughout: the tests of what must stay valid
// whatever bytes went in (the dump, the log's cut lines).

#include <string_view>

#include "base/utf8.h"

namespace wr::testing {

inline bool wholeUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const utf8::Step character = utf8::step(text.substr(i));
        if (!character.valid) return false;
        i += character.length;
    }
    return true;
}

}  // namespace wr::testing
