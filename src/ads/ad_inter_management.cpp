#include "ads/ad_inter_management.h"

namespace wr {

namespace {
constexpr const char* kConnected = "ネットワークに接続されているよ!";
constexpr const char* kNotConnected = "ネットワークに未接続だっ! 通信環境をチェック!";
}  // namespace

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
    std::weak_ptr<AdInterManagement> self = std::static_pointer_cast<AdInterManagement>(shared_from_this());
    auto with = [self](auto handler) {
        return [self, handler](auto&&... args) {
            if (auto me = self.lock()) ((*me).*handler)(args...);
        };
    };
    interstitial->onLoaded = with(&AdInterManagement::HandleInterstitialLoaded);
    interstitial->onFailedToLoad = with(&AdInterManagement::HandleInterstitialFailedToLoad);
    interstitial->onOpening = with(&AdInterManagement::HandleInterstitialOpened);
    interstitial->onClosed = with(&AdInterManagement::HandleInterstitialClosed);
    interstitial->onLeftApplication = with(&AdInterManagement::HandleInterstitialLeftApplication);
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
        log().info(kConnected);
        objPanelWait.show();
        invoke("ShowAdInter", 1.0);
    } else {
        log().info(kNotConnected);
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
        log().info(kConnected);
        objPanelWait.hide();
        RequestInterstitial();
    } else {
        log().info(kNotConnected);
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
