#pragma once
// A small JSON writer for the dump and the analytics lines.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace wr::json {

// S as a JSON string. Bytes that are no UTF-8 character (a save's key may hold any) are
// written as U+FFFD, so that what is written always parses.
inline void appendString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const utf8::Step character = utf8::step(s.substr(i));
            if (character.valid)
                out += s.substr(i, character.length);
            else
                out += utf8::kReplacement;
            i += character.length;
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

inline std::string quote(std::string_view s) {
    std::string out;
    appendString(out, s);
    return out;
}

// Shortest text that reads back as the same float; integers without a decimal point.
inline std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v || static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v))
            break;
    }
    return buf;
}

}  // namespace wr::json
