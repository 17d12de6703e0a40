/*
 * Keeps one interstitial requested ahead and shows it after the app comes back to the foreground.
 * A return puts up the wait panel and schedules ShowAdInter, which shows the loaded ad or requests
 * another. The ad's events come back through weak handles and only log or set state; update turns
 * that state into new requests. ours_ separates the returns that belong to the ad itself from real
 * ones.
 */
#include "ads/ad_inter_management.h"

#include "ads/ad_events.h"
#include "engine/engine.h"

namespace wr {

std::vector<std::string> AdInterManagement::requestDevices() const {
    std::vector<std::string> devices{"SIMULATOR"};
    devices.insert(devices.end(), testDevices.begin(), testDevices.end());
    return devices;
}

void AdInterManagement::start() { RequestInterstitial(); }

void AdInterManagement::update(float) {
    if (replaceClosed_) {
        replaceClosed_ = false;
        RequestInterstitial();
    }
    // RequestInterstitial clears the flag, so one failed load brings one retry when the network is
    // back, not one per frame.
    if (waitForNetwork_ && services().system->networkReachable()) RequestInterstitial();
}

void AdInterManagement::RequestInterstitial() {
    if (!services().ads) return;
    waitForNetwork_ = false;
    interstitial.reset();  // releases the current ad
    interstitial = services().ads->createInterstitial(strAndroidunitId);
    // The handlers are set before load, so an event raised during that call already finds them.
    interstitial->onLoaded = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialLoaded);
    interstitial->onFailedToLoad = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialFailedToLoad);
    interstitial->onOpening = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialOpened);
    interstitial->onClosed = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialClosed);
    interstitial->onLeftApplication = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialLeftApplication);
    interstitial->load(AdRequest{requestDevices()});
}

void AdInterManagement::background() {
    // Cleared on the way out: the check in foreground skips a return only if the flag was set
    // again in between.
    _isRewarding = false;
    log().info("<color=red>バックグラウンド行った</color>");
}

void AdInterManagement::foreground() {
    log().info("<color=red>復帰した</color>");
    // After a close in the background ours_ is Closed: this return resets it to No and shows
    // nothing, and the next one runs the full path. OnScreen is left as it is, for the close
    // handler to end.
    if (ours_ != Ours::No) {
        if (ours_ == Ours::Closed) ours_ = Ours::No;
        return;
    }
    if (_isRewarding) return;
    if (services().system->networkReachable()) {
        log().info(ads::kConnected);
        objPanelWait.show();
        invoke("ShowAdInter", 1.0);
    } else {
        log().info(ads::kNotConnected);
        objPanelWait.hide();
    }
}

void AdInterManagement::ShowAdInter() {
    if (ours_ == Ours::OnScreen) {
        // Already on screen, so not ready to show; a new request would release it unclosed.
        log().info("Interstitial is not ready yet.");
        return;
    }
    if (interstitial && interstitial->isLoaded()) {
        objPanelWait.hide();
        interstitial->show();
        // A show the network refuses leaves the ad loaded and nothing on screen.
        ours_ = interstitial->isLoaded() ? Ours::No : Ours::OnScreen;
        return;
    }
    log().info("Interstitial is not ready yet.");
    if (services().system->networkReachable()) {
        log().info(ads::kConnected);
        objPanelWait.hide();
        RequestInterstitial();
    } else {
        log().info(ads::kNotConnected);
        objPanelWait.hide();
    }
}

void AdInterManagement::HandleInterstitialLoaded() { log().info("HandleInterstitialLoaded event received"); }

void AdInterManagement::HandleInterstitialFailedToLoad(const std::string& message) {
    log().info("HandleInterstitialFailedToLoad event received with message: " + message);
    // A failure with the network up sets no flag; the next ShowAdInter that finds no loaded ad
    // makes the new request.
    if (!services().system->networkReachable()) waitForNetwork_ = true;
}

void AdInterManagement::HandleInterstitialOpened() { log().info("HandleInterstitialOpened event received"); }

void AdInterManagement::HandleInterstitialClosed() {
    log().info("HandleInterstitialClosed event received");
    // Networks tell of the close before or after the app's return; whichever comes second ends our ad.
    if (ours_ != Ours::No) ours_ = engine().inBackground() ? Ours::Closed : Ours::No;
    // This handler runs inside the closed ad's own callback; it is released after the handler returns.
    replaceClosed_ = true;
}

void AdInterManagement::HandleInterstitialLeftApplication() {
    log().info("HandleInterstitialLeftApplication event received");
}

}  // namespace wr
