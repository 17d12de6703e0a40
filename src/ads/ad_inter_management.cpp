#include "ads/ad_inter_management.h"

#include "ads/ad_events.h"

namespace wr {

std::vector<std::string> AdInterManagement::requestDevices() const {
    std::vector<std::string> devices{"SIMULATOR"};
    devices.insert(devices.end(), testDevices.begin(), testDevices.end());
    return devices;
}

void AdInterManagement::start() { RequestInterstitial(); }

void AdInterManagement::RequestInterstitial() {
    if (!services().ads) return;
    interstitial.reset();  // releases the current ad
    interstitial = services().ads->createInterstitial(strAndroidunitId);
    interstitial->onLoaded = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialLoaded);
    interstitial->onFailedToLoad = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialFailedToLoad);
    interstitial->onOpening = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialOpened);
    interstitial->onClosed = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialClosed);
    interstitial->onLeftApplication = ads::handlerOf(*this, &AdInterManagement::HandleInterstitialLeftApplication);
    interstitial->load(AdRequest{requestDevices()});
}

void AdInterManagement::background() {
    _isRewarding = false;
    log().info("<color=red>バックグラウンド行った</color>");
}

void AdInterManagement::foreground() {
    log().info("<color=red>復帰した</color>");
    if (_isRewarding || returnIsOurs_) {
        returnIsOurs_ = false;
        return;
    }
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
    if (interstitial && interstitial->isLoaded()) {
        objPanelWait.hide();
        returnIsOurs_ = true;
        interstitial->show();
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
}

void AdInterManagement::HandleInterstitialOpened() { log().info("HandleInterstitialOpened event received"); }

void AdInterManagement::HandleInterstitialClosed() {
    log().info("HandleInterstitialClosed event received");
    RequestInterstitial();
}

void AdInterManagement::HandleInterstitialLeftApplication() {
    log().info("HandleInterstitialLeftApplication event received");
}

}  // namespace wr
