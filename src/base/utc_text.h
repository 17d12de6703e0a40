#pragma once
// The time now in UTC, written by strftime's FORMAT: for the names that the hosts give to
// what they set aside, and the times they write down.

#include <ctime>
#include <string>

namespace wr {

inline std::string utcText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[64];
    return std::strftime(buf, sizeof buf, format, &utc) ? std::string(buf) : std::string();
}

}  // namespace wr
