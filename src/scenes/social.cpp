#include "scenes/social.h"

namespace wr {

void SocialC::describe(Registry& registry) {
    registry.add<SocialC>("SocialC")
        .field("shareStr", &SocialC::shareStr, "share text")
        .playerText()
        .field("iosStorePath", &SocialC::iosStorePath, "link sent after the share text")
        .op("OnShare", &SocialC::OnShare, "share button: starts Sharez")
        .routine("Sharez", &SocialC::Sharez, "opens the share sheet, then waits a frame");
}

// Each tap opens its own share sheet; nothing comes back from the sheet to wait for.
void SocialC::OnShare() { startRoutine("Sharez"); }

Routine SocialC::Sharez() {
    const std::string picture = services().system->assetFolder() + std::string(kSharePicture);
    services().share->share(shareStr, iosStorePath, picture);
    co_await nextFrame();
}

}  // namespace wr
