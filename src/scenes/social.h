#pragma once
// The ending's share button: hands the share text, the game's store link and our award
// picture to the platform's share sheet.

#include <string>
#include <string_view>

#include "engine/registry.h"

namespace wr {

class SocialC : public Component {
public:
    // Shipped in the read-only asset folder; the name carries its leading separator.
    static constexpr std::string_view kSharePicture = "/thornbrook_award.jpg";

    static void describe(Registry& registry);

    void OnShare();
    Routine Sharez();

    std::string shareStr;
    std::string iosStorePath;  // the game's store link, sent on every platform
};

}  // namespace wr
