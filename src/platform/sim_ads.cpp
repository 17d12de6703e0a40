/*
 * Turns load requests and full-screen showings into timed events on ad objects. A load or a reward
 * countdown waits as a timer until tick finds it due; openings, closings and refused showings go
 * straight to the outbox. Each tick empties the outbox through the worker into the main-thread
 * queue, where the callbacks run. The ad object owns its AdState and the network holds it weakly,
 * so destroying an ad silences its pending events. Only jobs_, busy_ and stopping_ are shared with
 * the worker, under mutex_; the rest belongs to the main thread.
 */
#include "platform/sim_ads.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace wr {

namespace {
// Clock readings summed from frame times can land just short of a deadline. With a due time of
// 1.0, a reading of 0.9999999999 still counts, where an exact test would wait another frame.
constexpr double kDueSlack = 1e-9;
}

// Settings are written as each part is read: parts not named keep their values, a repeated key
// takes the last one, and a failure leaves the earlier parts applied. After "fill=0.5,load=x" the
// result is false, but fill is already 0.5.
bool parseSimAdSettings(const std::string& text, SimAdSettings& s, std::string& error) {
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        // Lets a doubled or trailing comma pass.
        if (part.empty()) continue;
        const auto eq = part.find('=');
        // Without an equals sign the whole part is the key and the value is empty, so a bare
        // "load" is reported as a bad value.
        const std::string key = part.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole value must be consumed, so "1.5s" is no number, and NaN fails the comparisons.
        // The upper bound also keeps the seed's conversion to unsigned in range. Only the numeric
        // keys look at this result.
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
            // A fraction is dropped: seed=7.9 gives 7.
            s.seed = static_cast<unsigned>(number);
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

// What the network knows of one ad object; the object itself belongs to its component.
struct SimAdNetwork::AdState {
    // Chooses the cover in show and lets tick treat banners apart.
    enum class Kind { Rewarded, Interstitial, Banner } kind;
    std::string unitId;
    RewardedAd* rewarded = nullptr;
    InterstitialAd* interstitial = nullptr;
    BannerEdge edge = BannerEdge::Bottom;
    bool loaded = false;
    bool bannerShown = true;
};

// A rewarded ad and an interstitial differ only in their interface and in the slot of
// the state that points back at them (so that events find the object while it lives).
template <class Interface, Interface* SimAdNetwork::AdState::*Slot>
class SimAdNetwork::FullScreen : public Interface {
public:
    FullScreen(SimAdNetwork& net, std::shared_ptr<AdState> state) : net_(net), state_(std::move(state)) {
        (*state_).*Slot = this;
    }
    // An event being delivered holds the state, which can therefore outlive this object; the null
    // slot keeps callbacks from reaching it.
    ~FullScreen() override { (*state_).*Slot = nullptr; }
    void load(const AdRequest&) override { net_.startLoad(state_); }
    bool isLoaded() const override { return state_->loaded; }
    void show() override { net_.show(state_); }

private:
    // The network must outlive the ads it creates, since their load and show go through this
    // reference.
    SimAdNetwork& net_;
    std::shared_ptr<AdState> state_;
};

// Needs no slot in the state, as a banner has no callbacks here. Showing and hiding only set a
// flag for banners() to report and do not affect a load under way.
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

SimAdNetwork::SimAdNetwork(MainThreadQueue& mainThread, SimAdSettings settings, std::function<double()> clock)
    : mainThread_(mainThread), settings_(std::move(settings)), clock_(std::move(clock)), random_(settings_.seed) {
    // Started in the body, once every member exists: worker_ is declared before the mutex and the
    // queue its loop uses.
    if (kWorkerThread) worker_ = std::thread([this] { workerLoop(); });
}

SimAdNetwork::~SimAdNetwork() {
    if (!worker_.joinable()) return;
    {
        // Set under the lock so that the worker cannot test its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SimAdNetwork::workerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping alone does not end the loop; jobs already queued are run first.
        if (jobs_.empty() && stopping_) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // The running job has left the queue, so an empty jobs_ does not mean the work is done.
        // tick needs this flag to wait for the last job too.
        busy_ = true;
        // The job runs unlocked, so posting to the main-thread queue never happens while mutex_ is
        // held.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void SimAdNetwork::report(std::weak_ptr<AdState> ad, std::function<void(AdState&)> event) {
    // Held until the next tick, so that an event never reaches the game in the frame
    // that caused it on one run and in the next frame on another.
    outbox_.push_back([this, ad = std::move(ad), event = std::move(event)] {
        // The worker hands the event to the main thread, which runs it if the ad still exists.
        mainThread_.post([ad, event] {
            if (auto state = ad.lock()) event(*state);
        });
    });
}

void SimAdNetwork::initialize(const std::string& appId) { appId_ = appId; }

std::unique_ptr<RewardedAd> SimAdNetwork::createRewarded(const std::string& unitId) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Rewarded, unitId});
    return std::make_unique<FullScreen<RewardedAd, &AdState::rewarded>>(*this, state);
}

std::unique_ptr<InterstitialAd> SimAdNetwork::createInterstitial(const std::string& unitId) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Interstitial, unitId});
    return std::make_unique<FullScreen<InterstitialAd, &AdState::interstitial>>(*this, state);
}

std::unique_ptr<BannerView> SimAdNetwork::createBanner(const std::string& unitId, int, int, BannerEdge edge) {
    auto state = std::make_shared<AdState>(AdState{AdState::Kind::Banner, unitId});
    state->edge = edge;
    // Kept in creation order, for banners() to list; the weak reference leaves the banner's
    // lifetime to its owner.
    banners_.push_back(state);
    return std::make_unique<Banner>(*this, state);
}

void SimAdNetwork::startLoad(const std::shared_ptr<AdState>& ad) {
    ++requests_;
    // An ad that was ready cannot be shown while it reloads. A second load does not cancel the
    // first: each adds its own timer.
    ad->loaded = false;
    // The outcome is drawn at request time, so the sequence does not depend on timing.
    const bool fills = !settings_.failAll && std::uniform_real_distribution<double>(0, 1)(random_) < settings_.fill;
    // A load asked for at 10 with loadSeconds 1.5 is due at 11.5. For a full-screen ad, loaded
    // changes only when the event is delivered, just before the callback, so a handler of onLoaded
    // may call show at once.
    timers_.push_back(Timer{clock_() + settings_.loadSeconds, ad, [fills](AdState& s) {
                                s.loaded = fills;
                                if (s.rewarded) {
                                    if (fills && s.rewarded->onLoaded) s.rewarded->onLoaded();
                                    if (!fills && s.rewarded->onFailedToLoad) s.rewarded->onFailedToLoad("No fill");
                                }
                                if (s.interstitial) {
                                    if (fills && s.interstitial->onLoaded) s.interstitial->onLoaded();
                                    if (!fills && s.interstitial->onFailedToLoad) s.interstitial->onFailedToLoad("No fill");
                                }
                            }});
}

void SimAdNetwork::show(const std::shared_ptr<AdState>& ad) {
    // A refused showing leaves loaded as it was, so an ad turned away by another cover can still
    // be shown later. Only a rewarded ad is told of the refusal.
    if (!ad->loaded || cover_ != Cover::None) {
        report(ad, [](AdState& s) {
            if (s.rewarded && s.rewarded->onFailedToShow) s.rewarded->onFailedToShow("Ad is not ready to be shown");
        });
        return;
    }
    ad->loaded = false;  // an ad serves one showing
    showing_ = ad;
    cover_ = ad->kind == AdState::Kind::Rewarded ? Cover::Rewarded : Cover::Interstitial;
    // The countdown, the reward and the close button are all measured from this one reading.
    coverSince_ = clock_();
    report(ad, [](AdState& s) {
        if (s.rewarded && s.rewarded->onOpening) s.rewarded->onOpening();
        if (s.interstitial && s.interstitial->onOpening) s.interstitial->onOpening();
    });
    if (cover_ == Cover::Rewarded) {
        const Reward reward{settings_.rewardType, settings_.rewardAmount};
        // Opened at 20 with rewardSeconds 5, the reward falls due at 25, the moment the cover
        // becomes closable.
        timers_.push_back(Timer{coverSince_ + settings_.rewardSeconds, ad, [reward](AdState& s) {
                                    if (s.rewarded && s.rewarded->onUserEarnedReward) s.rewarded->onUserEarnedReward(reward);
                                }});
    }
    // Called at once and last, when cover() already tells the new state; the ad's own onOpening
    // waits for the next tick.
    if (onCoverOpened) onCoverOpened();
}

double SimAdNetwork::countdown() const {
    if (cover_ != Cover::Rewarded) return 0;
    // Opened at 20 with 5 seconds to run, this gives 3 at 22 and stays at 0 from 25 on.
    return std::max(0.0, coverSince_ + settings_.rewardSeconds - clock_());
}

bool SimAdNetwork::closable() const {
    if (cover_ == Cover::None) return false;
    const double shown = clock_() - coverSince_ + kDueSlack;
    return cover_ == Cover::Rewarded ? shown >= settings_.rewardSeconds : shown >= settings_.closeAfter;
}

bool SimAdNetwork::closeCover() {
    if (!closable()) return false;
    // The cover is cleared before onCoverClosed runs, so that handler can show another loaded ad.
    // If the ad was destroyed while showing, the cover still closes and only its onClosed is
    // dropped.
    cover_ = Cover::None;
    auto ad = showing_;
    showing_.reset();
    report(ad, [](AdState& s) {
        if (s.rewarded && s.rewarded->onClosed) s.rewarded->onClosed();
        if (s.interstitial && s.interstitial->onClosed) s.interstitial->onClosed();
    });
    if (onCoverClosed) onCoverClosed();
    return true;
}

std::vector<SimAdNetwork::BannerState> SimAdNetwork::banners() const {
    std::vector<BannerState> out;
    // Banners destroyed since the last tick are still listed as expired references and are skipped
    // here. Unloaded and hidden ones are included, with their flags.
    for (auto& weak : banners_)
        if (auto s = weak.lock()) out.push_back(BannerState{s->edge, s->unitId, s->loaded, s->bannerShown});
    return out;
}

void SimAdNetwork::tick() {
    std::erase_if(banners_, [](const std::weak_ptr<AdState>& b) { return b.expired(); });
    // Read once, so that copying the due timers and erasing them use the same limit; a later
    // second reading could erase a timer that was never fired.
    const double now = clock_();
    std::vector<Timer> due;
    for (auto& t : timers_)
        if (t.due <= now + kDueSlack) due.push_back(t);
    std::erase_if(timers_, [now](const Timer& t) { return t.due <= now + kDueSlack; });
    // A long frame can bring several deadlines due together. They go out in order of time, and
    // equal times keep the order in which they were set.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (auto& t : due) {
        // Banners load without events; their state changes at once.
        if (auto s = t.ad.lock(); s && s->kind == AdState::Kind::Banner) {
            t.fire(*s);
            continue;
        }
        report(t.ad, t.fire);
    }
    // Everything reported since the last tick goes through the worker now, and is in the
    // main-thread queue before the coming frame drains it.
    if (!worker_.joinable()) {
        for (auto& job : outbox_) job();
        outbox_.clear();
        return;
    }
    std::unique_lock lock(mutex_);
    for (auto& job : outbox_) jobs_.push_back(std::move(job));
    outbox_.clear();
    wake_.notify_one();
    // Waiting releases the mutex so the worker can take the jobs. Both conditions are needed: the
    // queue is already empty while the last job is still posting.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace wr
