#pragma once
// The interstitial on return: one ad kept loaded, shown a second after the app comes
// back from the background, behind a wait panel.

#include <memory>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/component.h"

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
    void update(float frameTime) override;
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
    // Our own interstitial: on screen, or closed while the app is still away. The returns
    // while it shows and the one that ends it are part of it: they bring no wait panel
    // and no next ad, and a show request meanwhile must not release it.
    enum class Ours { No, OnScreen, Closed };
    Ours ours_ = Ours::No;
    // The close handler has run: the closed ad is replaced once the handler has returned.
    bool replaceClosed_ = false;
    // The last load failed for want of the network: it loads again once the network is back.
    bool waitForNetwork_ = false;
};

}  // namespace wr
