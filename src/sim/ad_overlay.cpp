/*
 * Mirrors the ad network's state in a few objects of the persistent scene. The constructor builds
 * them once, hidden; sync() then sets what is shown, where the banners sit and what the countdown
 * says, while tap() and the close button send a close back to the network. No ad state is kept
 * here, so a change in the network becomes visible only at the next sync().
 */
#include "sim/ad_overlay.h"

#include <algorithm>
#include <cmath>

namespace wr {

namespace {
// Banners are 320 x 50 units of the phone; our canvas is twice that across.
constexpr Vec2 kBannerSize{640, 100};
}  // namespace

void AdCoverControl::Close() {
    // The cast gives null when there is no ad service or it is another kind of network, and Close
    // then does nothing. closeCover() itself refuses while the ad may not be closed yet.
    if (auto* network = dynamic_cast<SimAdNetwork*>(services().ads)) network->closeCover();
}

void registerAdOverlay(Registry& registry) {
    registry.add<AdCoverControl>("AdCoverControl").op("Close", &AdCoverControl::Close, "closes the ad on screen");
}

// The network has one slot for each callback, so it can serve one overlay at a time. The callbacks
// hold the engine by reference; the destructor empties them, so that an ad opened or closed later
// no longer calls into it.
AdOverlay::AdOverlay(Engine& engine, SimAdNetwork& network) : engine_(engine), network_(network) {
    network.onCoverOpened = [&engine] { engine.goToBackground(Engine::Away::FullScreenAd); };
    network.onCoverClosed = [&engine] { engine.returnFromBackground(Engine::Away::FullScreenAd); };
    Scene& kept = engine.persistentScene();
    auto banner = [&](const char* name, float anchorY) -> ObjectRef {
        Object& o = kept.create(name);
        // Anchors and pivot share one point, so the banner lies inside its edge: 1 ties its top to
        // the top, 0 its bottom to the bottom.
        o.rect().anchorMin = o.rect().anchorMax = o.rect().pivot = {0.5f, anchorY};
        o.rect().size = kBannerSize;
        o.image().emplace().sprite = Sprite{"ad_banner"};
        o.setTakesTaps(true);
        o.setShown(false);
        return o.shared_from_this();
    };
    top_ = banner(kBannerTop, 1);
    bottom_ = banner(kBannerBottom, 0);

    Object& cover = kept.create(kCover);
    cover.rect().anchorMin = {0, 0};
    cover.rect().anchorMax = {1, 1};
    cover.rect().size = {0, 0};
    cover.image().emplace().tint = {0.05f, 0.02f, 0.09f, 1};
    cover.setTakesTaps(true);
    cover.setShown(false);
    Object& art = kept.create("AdCoverArt", &cover);
    art.rect().size = {700, 1000};
    art.image().emplace().sprite = Sprite{"ad_cover"};
    art.image()->preserveAspect = true;
    Object& countdown = kept.create("AdCountdown", &cover);
    countdown.rect().anchorMin = countdown.rect().anchorMax = countdown.rect().pivot = {0.5f, 1};
    countdown.rect().position = {0, -40, 0};
    countdown.rect().size = {600, 80};
    countdown.text().emplace().value = "";
    countdown.text()->size = 40;
    countdown.text()->color = {0.96f, 0.91f, 0.78f, 1};
    Object& close = kept.create(kClose, &cover);
    close.rect().anchorMin = close.rect().anchorMax = close.rect().pivot = {1, 1};
    close.rect().position = {-30, -30, 0};
    close.rect().size = {90, 90};
    close.image().emplace().sprite = Sprite{"ui_btn_close"};
    close.setTakesTaps(true);
    close.button().emplace().bindings.push_back(Binding{"AdCoverControl", "Close", "", "", {}});
    // registerAdOverlay must have run on this registry first, as the lookup's result is used at
    // once. The same instance goes to the object and into the binding, so a press reaches this
    // very component.
    auto control = engine.registry().find("AdCoverControl")->instantiate();
    close.addComponent(control);
    close.button()->bindings.back().component = control;
    close.setShown(false);
    cover_ = cover.shared_from_this();
    countdown_ = countdown.shared_from_this();
    close_ = close.shared_from_this();
}

bool AdOverlay::tap(float px, float py) {
    if (network_.cover() == SimAdNetwork::Cover::None) return false;
    auto close = close_.lock();
    if (close && engine_.hitTest(px, py) == close.get()) network_.closeCover();
    // The touch is taken even when nothing closed, such as a tap on the art or one before the ad
    // may be closed.
    return true;
}

AdOverlay::~AdOverlay() {
    network_.onCoverOpened = nullptr;
    network_.onCoverClosed = nullptr;
}

std::string AdOverlay::say(const char* japanese) const {
    std::string text = spoken(engine_.services(), japanese);
    // A translation that lost the count's place still shows the count.
    if (std::string_view(japanese).find("{n}") != std::string_view::npos && text.find("{n}") == std::string::npos)
        text = japanese;
    return text;
}

void AdOverlay::sync() {
    // Phones' ad SDKs put banners inside the safe area: under a notch, not behind it.
    const ScreenInfo& screen = engine_.gameScreen();
    // The floor of 1 keeps a height of zero out of the division. With a height of 2400 and a safe
    // area starting at 60 and 2240 high, the top edge is 2300 / 2400, about 0.958, and the bottom
    // edge 60 / 2400 = 0.025.
    const float h = static_cast<float>(std::max(1, screen.height));
    const float topEdge = (screen.safeArea.y + screen.safeArea.h) / h, bottomEdge = screen.safeArea.y / h;
    for (auto [banner, edge] : {std::pair{top_, topEdge}, std::pair{bottom_, bottomEdge}}) {
        auto o = banner.lock();
        if (o && o->rect().anchorMin.y != edge) o->setAnchors({0.5f, edge}, {0.5f, edge});
    }

    bool top = false, bottom = false;
    // Banners at the same edge share one object, which shows while at least one of them is both
    // loaded and shown.
    for (auto& b : network_.banners()) {
        const bool visible = b.loaded && b.shown;
        (b.edge == BannerEdge::Top ? top : bottom) |= visible;
    }
    top_.setShown(top);
    bottom_.setShown(bottom);

    const auto cover = network_.cover();
    cover_.setShown(cover != SimAdNetwork::Cover::None);
    close_.setShown(network_.closable());
    if (cover == SimAdNetwork::Cover::Rewarded) {
        // Whole seconds left, counted as a clock's face does: a frame's rounding error
        // does not keep "5" up once a second has gone.
        const int left = static_cast<int>(std::ceil(network_.countdown() - 1e-6));
        // With 3.2 seconds left this reads 4, and with 4.0000001 it reads 4 as well; at 0 the text
        // changes to the earned reward.
        if (left > 0) {
            std::string text = say(playerText("報酬まであと {n} 秒"));
            // say() falls back to the Japanese text when the place is lost, so find() succeeds
            // here; replace() would throw on npos.
            text.replace(text.find("{n}"), 3, std::to_string(left));
            countdown_.setText(text);
        } else {
            countdown_.setText(say(playerText("報酬を獲得しました")));
        }
    } else {
        countdown_.setText(cover == SimAdNetwork::Cover::Interstitial ? say(playerText("広告")) : "");
    }
}

}  // namespace wr
