#pragma once
// Shows the simulated ad network on screen: the banners at their edges and the full-
// screen cover of a rewarded video or an interstitial, with its countdown and close
// button. They are objects of the scene that survives loads, drawn above the game and
// tapped through the usual hit-testing.

#include "engine/engine.h"
#include "sim/sim_ads.h"

namespace wr {

class AdOverlay {
public:
    // A full-screen ad of NETWORK takes the app to the background until it closes, as on
    // a phone: the overlay tells ENGINE so for as long as it lives.
    AdOverlay(Engine& engine, SimAdNetwork& network);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;
    // Once per frame, after the network's tick: brings the objects in line with the network.
    void sync();
    // A touch while a full-screen ad is up is the ad's, not the sleeping game's: its close
    // button closes it, the rest of the cover takes it. False when no ad covers the game.
    bool tap(float px, float py);

    static constexpr const char* kCover = "AdCover";
    static constexpr const char* kClose = "AdClose";
    static constexpr const char* kBannerTop = "AdBannerTop";
    static constexpr const char* kBannerBottom = "AdBannerBottom";

private:
    // A text of the ad's own in the player's language.
    std::string say(const char* japanese) const;

    Engine& engine_;
    SimAdNetwork& network_;
    ObjectRef cover_, countdown_, close_, top_, bottom_;
};

// The close button's component: closes the ad on screen.
class AdCoverControl : public Component {
public:
    void Close();
};

// Registers AdCoverControl (the overlay's button binds to it).
void registerAdOverlay(Registry& registry);

}  // namespace wr
