#pragma once
// The two banners. One design, two classes: the edge is their only difference, and each
// class keeps its own live instance for the whole app run.

#include <memory>
#include <string>

#include "engine/ads.h"
#include "engine/component.h"

namespace wr {

template <BannerEdge Edge>
class BannerManagement : public Component {
public:
    static inline std::weak_ptr<BannerManagement> instance;

    std::string strAndroidunitId;

    void created() override {
        if (instance.expired()) {
            instance = std::static_pointer_cast<BannerManagement>(shared_from_this());
            keepAcrossScenes();
            return;
        }
        // A scene loaded again brings its own copy: the first one stays, the copy goes.
        duplicate_ = true;
        removeObject(self());
    }
    void start() override {
        if (!duplicate_) RequestBanner();
    }
    void ShowAdm() {
        if (bannerView) bannerView->show();
    }
    void HideAdm() {
        if (bannerView) bannerView->hide();
    }

private:
    void RequestBanner() {
        if (!services().ads) return;
        bannerView.reset();
        bannerView = services().ads->createBanner(strAndroidunitId, 320, 50, Edge);
        bannerView->load(AdRequest{});
    }
    std::unique_ptr<BannerView> bannerView;
    bool duplicate_ = false;
};

using AdManagement = BannerManagement<BannerEdge::Bottom>;
using AdManagement2 = BannerManagement<BannerEdge::Top>;

// Starts the advertising SDK when its scene starts.
class AdMobInit : public Component {
public:
    std::string strAndroidappId;
    void start() override {
        if (services().ads) services().ads->initialize(strAndroidappId);
    }
};

}  // namespace wr
