/*
 * Makes the advertising and store review components known to the registry under fixed names, with
 * the fields that can be set and the operations that can be called on them. registerAds() also
 * hooks the app start, where it clears the state these classes keep in static members.
 */
#include "ads/register.h"

#include "ads/ad_inter_management.h"
#include "ads/banner.h"
#include "ads/review_manager.h"

namespace wr {

namespace {
// Both banner classes come from one template with the same members, so one description serves them
// and they cannot drift apart.
template <class T>
void describeBanner(TypeBuilder<T> b) {
    b.field("strAndroidunitId", &T::strAndroidunitId, "the banner ad unit")
        .op("ShowAdm", &T::ShowAdm, "shows the banner")
        .op("HideAdm", &T::HideAdm, "hides the banner");
}
}  // namespace

void registerAds(Registry& registry) {
    describeBanner(registry.add<AdManagement>("AdManagement"));
    describeBanner(registry.add<AdManagement2>("AdManagement2"));
    registry.add<AdMobInit>("AdMobInit").field("strAndroidappId", &AdMobInit::strAndroidappId, "the app's ad identifier");
    registry.add<AdInterManagement>("AdInterManagement")
        .field("strAndroidunitId", &AdInterManagement::strAndroidunitId, "the interstitial ad unit")
        .field("objPanelWait", &AdInterManagement::objPanelWait, "the wait panel between the return and the ad")
        .field("testDevices", &AdInterManagement::testDevices, "four test device identifiers")
        .op("ShowAdInter", &AdInterManagement::ShowAdInter, "shows the interstitial if it is loaded");
    registry.add<ReviewManager>("ReviewManager")
        .field("_iosID", &ReviewManager::_iosID, "the app's iOS store identifier")
        .field("_androidID", &ReviewManager::_androidID, "the app's Android package name")
        .op("RequestReview", &ReviewManager::RequestReview, "opens the store page");
    // Static fields live for one app run.
    registry.onAppStart([] {
        // Resetting these weak pointers destroys no banner; it lets the next one created become
        // the instance.
        AdManagement::instance.reset();
        AdManagement2::instance.reset();
        AdInterManagement::_isRewarding = false;
        ReviewManager::forget();
    });
}

}  // namespace wr
