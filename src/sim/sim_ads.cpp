#include "sim/sim_ads.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace wr {

namespace {
constexpr double kDueSlack = 1e-9;
// A network that reports the reward after the close sends it this much later.
constexpr double kLateReward = 0.1;
constexpr const char* kNoFill = "No fill";
constexpr const char* kNetworkError = "Network error";

// Calls a copy of HANDLER, so that a handler may release the very ad it belongs to.
template <class F, class... Args>
void deliver(const F& handler, const Args&... args) {
    if (!handler) return;
    F copy = handler;
    copy(args...);
}
}  // namespace

bool parseSimAdSettings(const std::string& text, SimAdSettings& s, std::string& error) {
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.empty()) continue;
        const auto eq = part.find('=');
        const std::string key = part.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool isNumber = !value.empty() && end == value.c_str() + value.size() && number >= 0 && number < 1e6;
        auto bad = [&] {
            error = "bad value for --ads: " + part;
            return false;
        };
        if (key == "fill") {
            if (!isNumber || number > 1) return bad();
            s.fill = number;
        } else if (key == "load") {
            if (!isNumber) return bad();
            s.loadSeconds = number;
        } else if (key == "reward") {
            if (!isNumber) return bad();
            s.rewardSeconds = number;
        } else if (key == "skip") {
            if (!isNumber) return bad();
            s.skipAfter = number;
        } else if (key == "close") {
            if (!isNumber) return bad();
            s.closeAfter = number;
        } else if (key == "amount") {
            if (!isNumber) return bad();
            s.rewardAmount = number;
        } else if (key == "type") {
            if (value.empty()) return bad();
            s.rewardType = value;
        } else if (key == "seed") {
            if (!isNumber) return bad();
            s.seed = static_cast<unsigned>(number);
        } else if (key == "order") {
            if (value != "reward-first" && value != "close-first") return bad();
            s.rewardAfterClose = value == "close-first";
        } else if (key == "fail") {
            if (value != "all" && value != "none") return bad();
            s.failAll = value == "all";
        } else {
            error = "bad value for --ads: unknown setting " + key;
            return false;
        }
    }
    return true;
}

// What the network knows of one ad; the object itself belongs to its component, and
// goes before the network does.
struct SimAdNetwork::AdState {
    enum class Kind { Rewarded, Interstitial, Banner } kind;
    std::string unitId;
    SimAdNetwork* net = nullptr;
    RewardedAd* rewarded = nullptr;
    InterstitialAd* interstitial = nullptr;
    BannerEdge edge = BannerEdge::Bottom;
    bool loaded = false;
    bool bannerShown = true;
    bool failedOffline = false;  // its last load failed for want of the network
    // A rewarded showing: the countdown ran out before the close; the game has had the
    // reward; the close waits for that reward; the timer of the reward still to come.
    bool rewardEarned = false;
    bool rewardDelivered = false;
    bool closeHeld = false;
    long rewardTimer = -1;
};

// A rewarded ad and an interstitial differ only in their interface and in the slot of
// the state that points back at them (so that events find the object while it lives).
template <class Interface, Interface* SimAdNetwork::AdState::*Slot>
class SimAdNetwork::FullScreen : public Interface {
public:
    FullScreen(SimAdNetwork& net, std::shared_ptr<AdState> state) : net_(net), state_(std::move(state)) {
        (*state_).*Slot = this;
    }
    ~FullScreen() override { (*state_).*Slot = nullptr; }
    void load(const AdRequest&) override { net_.startLoad(state_); }
    bool isLoaded() const override { return state_->loaded; }
    void show() override { net_.show(state_); }

private:
    SimAdNetwork& net_;
    std::shared_ptr<AdState> state_;
};

class SimAdNetwork::Banner : public BannerView {
public:
    Banner(SimAdNetwork& net, std::shared_ptr<AdState> state) : net_(net), state_(std::move(state)) {}
    void load(const AdRequest&) override { net_.startLoad(state_); }
    void show() override { state_->bannerShown = true; }
    void hide() override { state_->bannerShown = false; }

private:
    SimAdNetwork& net_;
    std::shared_ptr<AdState> state_;
};

namespace {
void deliverClose(SimAdNetwork::AdState& s);

// The reward reaches the game once; a close that came first and waited for it follows.
std::function<void(SimAdNetwork::AdState&)> rewardEvent(Reward reward) {
    return [reward](SimAdNetwork::AdState& s) {
        if (s.rewardDelivered) return;
        s.rewardDelivered = true;
        if (s.rewarded) deliver(s.rewarded->onUserEarnedReward, reward);
        if (s.closeHeld) {
            s.closeHeld = false;
            deliverClose(s);
        }
    };
}

// However the network orders its reports, the game hears of an earned reward before
// the close: its close handler releases the ad, and the reward would find nobody.
void closeEvent(SimAdNetwork::AdState& s) {
    if (s.rewardEarned && !s.rewardDelivered) {
        s.closeHeld = true;
        return;
    }
    deliverClose(s);
}

void deliverClose(SimAdNetwork::AdState& s) {
    if (s.rewarded) deliver(s.rewarded->onClosed);
    if (s.interstitial) deliver(s.interstitial->onClosed);
}
}  // namespace

SimAdNetwork::SimAdNetwork(MainThreadQueue& mainThread, SimAdSettings settings, std::function<double()> clock)
    : mainThread_(mainThread), settings_(std::move(settings)), clock_(std::move(clock)), random_(settings_.seed) {
    now_ = clock_();
    if (kWorkerThread) worker_ = std::thread([this] { workerLoop(); });
}

SimAdNetwork::~SimAdNetwork() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool SimAdNetwork::anyDue() const {
    return std::any_of(timers_.begin(), timers_.end(), [this](const Timer& t) { return t.due <= now_ + kDueSlack; });
}

// The worker sleeps until something falls due, then posts it to the main thread at
// once, whatever the main thread is doing at that moment.
void SimAdNetwork::workerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || anyDue(); });
        if (stopping_) return;
        postDue();
        settled_.notify_all();
    }
}

// Under mutex_: everything due goes to the main thread's queue, in the order it fell due.
void SimAdNetwork::postDue() {
    std::vector<Timer> due;
    for (auto& t : timers_)
        if (t.due <= now_ + kDueSlack) due.push_back(std::move(t));
    std::erase_if(timers_, [this](const Timer& t) { return t.due <= now_ + kDueSlack; });
    std::sort(due.begin(), due.end(),
              [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& t : due)
        mainThread_.post([ad = std::move(t.ad), fire = std::move(t.fire)] {
            // It runs only if the ad still exists, and keeps the ad's state alive while it runs.
            if (auto state = ad.lock()) fire(*state);
        });
}

long SimAdNetwork::schedule(const std::shared_ptr<AdState>& ad, double due, std::function<void(AdState&)> event) {
    std::lock_guard lock(mutex_);
    const long order = nextOrder_++;
    timers_.push_back(Timer{due, order, ad, std::move(event)});
    if (due <= now_ + kDueSlack) wake_.notify_one();
    return order;
}

void SimAdNetwork::cancel(long order) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [order](const Timer& t) { return t.order == order; });
}

void SimAdNetwork::tick() {
    std::erase_if(banners_, [](const std::weak_ptr<AdState>& b) { return b.expired(); });
    if (bannersWaitForNetwork_ && online()) loadBannersAgain();
    const double now = clock_();
    std::unique_lock lock(mutex_);
    // Without a worker (the browser build) what fell due since the last tick, which the
    // worker would have posted during the last frame, is posted here, before the seal:
    // it reaches the game in the same frame as with the worker.
    if (!worker_.joinable()) postDue();
    settled_.wait(lock, [this] { return !anyDue(); });
    mainThread_.seal();
    now_ = std::max(now_, now);
    if (anyDue()) wake_.notify_one();
}

void SimAdNetwork::settle() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) postDue();
    settled_.wait(lock, [this] { return !anyDue(); });
}

void SimAdNetwork::initialize(const std::string& appId) { appId_ = appId; }

std::unique_ptr<RewardedAd> SimAdNetwork::createRewarded(const std::string& unitId) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Rewarded, unitId, this});
    return std::make_unique<FullScreen<RewardedAd, &AdState::rewarded>>(*this, state);
}

std::unique_ptr<InterstitialAd> SimAdNetwork::createInterstitial(const std::string& unitId) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Interstitial, unitId, this});
    return std::make_unique<FullScreen<InterstitialAd, &AdState::interstitial>>(*this, state);
}

std::unique_ptr<BannerView> SimAdNetwork::createBanner(const std::string& unitId, int, int, BannerEdge edge) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Banner, unitId, this});
    state->edge = edge;
    banners_.push_back(state);
    return std::make_unique<Banner>(*this, state);
}

void SimAdNetwork::startLoad(const std::shared_ptr<AdState>& ad) {
    ++requests_;
    ad->loaded = false;
    ad->failedOffline = false;
    // The outcome is drawn at request time, so the sequence does not depend on timing.
    const bool fills = !settings_.failAll && std::uniform_real_distribution<double>(0, 1)(random_) < settings_.fill;
    // Without a connection a request fails at once; one that loses it on the way fails at its end.
    const bool offline = !online();
    schedule(ad, offline ? now_ : now_ + settings_.loadSeconds,
             [fills, offline](AdState& s) { s.net->finishLoad(s, fills && !offline); });
}

void SimAdNetwork::finishLoad(AdState& s, bool fills) {
    const bool offline = !online();
    s.loaded = fills && !offline;
    s.failedOffline = offline;
    if (s.kind == AdState::Kind::Banner) {
        // Banners have no events; the network loads them again when it can.
        if (s.failedOffline) bannersWaitForNetwork_ = true;
        return;
    }
    const std::string why = offline ? kNetworkError : kNoFill;
    if (s.rewarded) s.loaded ? deliver(s.rewarded->onLoaded) : deliver(s.rewarded->onFailedToLoad, why);
    if (s.interstitial) s.loaded ? deliver(s.interstitial->onLoaded) : deliver(s.interstitial->onFailedToLoad, why);
}

void SimAdNetwork::loadBannersAgain() {
    bannersWaitForNetwork_ = false;
    for (auto& weak : banners_)
        if (auto s = weak.lock(); s && s->failedOffline) startLoad(s);
}

void SimAdNetwork::show(const std::shared_ptr<AdState>& ad) {
    if (!ad->loaded || cover_ != Cover::None) {
        report(ad, [](AdState& s) {
            if (s.rewarded) deliver(s.rewarded->onFailedToShow, std::string("Ad is not ready to be shown"));
        });
        return;
    }
    ad->loaded = false;  // an ad serves one showing
    showing_ = ad;
    cover_ = ad->kind == AdState::Kind::Rewarded ? Cover::Rewarded : Cover::Interstitial;
    coverSince_ = now_;
    report(ad, [](AdState& s) {
        if (s.rewarded) deliver(s.rewarded->onOpening);
        if (s.interstitial) deliver(s.interstitial->onOpening);
    });
    if (cover_ == Cover::Rewarded) {
        ad->rewardEarned = ad->rewardDelivered = ad->closeHeld = false;
        ad->rewardTimer = -1;
        if (!settings_.rewardAfterClose)
            ad->rewardTimer = schedule(ad, now_ + settings_.rewardSeconds,
                                       rewardEvent(Reward{settings_.rewardType, settings_.rewardAmount}));
    }
    if (onCoverOpened) onCoverOpened();
}

double SimAdNetwork::countdown() const {
    if (cover_ != Cover::Rewarded) return 0;
    return std::max(0.0, settings_.rewardSeconds - shownFor());
}

bool SimAdNetwork::closable() const {
    if (cover_ == Cover::None) return false;
    const double shown = shownFor() + kDueSlack;
    return shown >= (cover_ == Cover::Rewarded ? settings_.skipAfter : settings_.closeAfter);
}

bool SimAdNetwork::closeCover() {
    if (!closable()) return false;
    const bool rewarded = cover_ == Cover::Rewarded;
    cover_ = Cover::None;
    if (auto ad = showing_.lock()) {
        if (rewarded) {
            // A video closed before its countdown ends earns nothing.
            ad->rewardEarned = shownFor() + kDueSlack >= settings_.rewardSeconds;
            if (!ad->rewardEarned) cancel(ad->rewardTimer);
        }
        report(ad, closeEvent);
        if (rewarded && ad->rewardEarned && settings_.rewardAfterClose)
            schedule(ad, now_ + kLateReward, rewardEvent(Reward{settings_.rewardType, settings_.rewardAmount}));
    }
    showing_.reset();
    if (onCoverClosed) onCoverClosed();
    return true;
}

std::vector<SimAdNetwork::BannerState> SimAdNetwork::banners() const {
    std::vector<BannerState> out;
    for (auto& weak : banners_)
        if (auto s = weak.lock()) out.push_back(BannerState{s->edge, s->unitId, s->loaded, s->bannerShown});
    return out;
}

}  // namespace wr
