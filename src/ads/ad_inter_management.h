#pragma once
// The interstitial on return: one ad kept loaded, shown a second after the app comes
// back from the background, behind a wait panel.

#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/component.h"

namespace wr {

class AdInterManagement : public Component {
public:
    // Set while a rewarded video is on screen: its return is not a trip away from the game.
    static inline bool _isRewarding = false;

    std::string strAndroidunitId;
    ObjectRef objPanelWait;
    // The four test devices that follow "SIMULATOR" in every request (32 hex digits each).
    std::vector<std::string> testDevices;

    void start() override;
    void background() override;
    void foreground() override;
    void ShowAdInter();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();

    // The request's test devices: "SIMULATOR", then the setting's four.
    std::vector<std::string> requestDevices() const;

private:
    void RequestInterstitial();
    std::unique_ptr<InterstitialAd> interstitial;
    // Set while our own interstitial is on screen: closing it is a return too, and that
    // return must not bring the wait panel and the next interstitial.
    bool returnIsOurs_ = false;
};

}  // namespace wr
