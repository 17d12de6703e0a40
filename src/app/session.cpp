/*
 * Builds, runs and tears down one play session for a host. boot() puts the network, save,
 * settings, engine and overlay together in the order they depend on each other, and shutDown()
 * lets them go so that restart() can boot again. Each frame passes through step(), which play()
 * wraps with the host's clock and display. The host clock and the script runner carry on across a
 * restart.
 */
#include "app/session.h"

#include <algorithm>

#include "qa/ad_commands.h"

namespace wr {

std::string errorLines(const std::vector<std::string>& errors) {
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    return all;
}

// The log is read from setup_, as the parameter has been moved from by then. This relies on setup_
// being declared before languages_ in the class.
Session::Session(const Registry& registry, AssetCatalog& assets, SessionHost& host, Setup setup)
    : registry_(registry), assets_(assets), host_(host), setup_(std::move(setup)), loader_(registry, assets),
      languages_(assets.root(), *setup_.lent.log) {}

Session::~Session() { shutDown(); }

bool Session::boot(const std::string& scene, std::string& error) {
    registry_.appStarted();
    // The network is another app: its clock runs on while the game sleeps in the background.
    ads_.emplace(mainThread_, setup_.ads, [this] { return hostTime_; });
    ads_->reachable = [this] { return setup_.lent.system->networkReachable(); };
    store_ = host_.openStore();
    settings_ = host_.openSettings();
    setup_.lent.audio->setMuted(setup_.mute || !settings_->soundOn());
    Services services = setup_.lent;
    services.store = store_.get();
    services.sprites = &assets_;
    services.mainThread = &mainThread_;
    services.ads = &*ads_;
    services.settings = settings_.get();
    services.languages = &languages_;
    engine_ = std::make_unique<Engine>(registry_, services);
    // Needs the engine, which a later switch rebuilds the scene on, and must precede the first
    // load, which uses the translation set here.
    languages_.start(setup_.language, settings_.get(), host_.deviceLocales(), loader_, *engine_);
    overlay_ = std::make_unique<AdOverlay>(*engine_, *ads_);
    // The first scene fits its bars to the safe area as it is built.
    engine_->setScreen(host_.screen());
    engine_->setSceneFactory([this](const std::string& name, std::vector<std::string>& errors) {
        return loader_.load(name, errors);
    });
    std::vector<std::string> errors;
    if (!engine_->loadSceneNow(scene, errors)) {
        error = errors.empty() ? "cannot load scene " + scene + "\n" : errorLines(errors);
        return false;
    }
    playFromNow();
    return true;
}

void Session::shutDown() {
    // The overlay refers to both engine and network, so it goes first; the store and settings
    // outlive the engine that was given pointers to them. Resetting an empty pointer does nothing,
    // so a second call does no harm.
    overlay_.reset();
    engine_.reset();
    ads_.reset();
    store_.reset();
    settings_.reset();
}

void Session::play() {
    const double now = host_.now();
    // A stall of 5 s counts as 0.1 s, and a clock that stepped back counts as 0.
    const double dt = std::clamp(now - lastPlayed_, 0.0, kLongestFrame);
    lastPlayed_ = now;
    step(dt);
    host_.present(*engine_);
}

// The order of every frame: the host's clock, the network's events up to it, the game
// (asleep in the background), the network's objects on screen.
void Session::step(double dt) {
    hostTime_ += dt;
    ads_->tick();
    engine_->frame(dt);
    overlay_->sync();
}

void Session::playFromNow() { lastPlayed_ = host_.now(); }

ScriptRunner& Session::scriptRunner() {
    if (!runner_) {
        runner_ = std::make_unique<ScriptRunner>(*this);
        addAdScriptCommands(*runner_, *this, *ads_);
    }
    return *runner_;
}

void Session::tap(float x, float y) { pointerDown(x, y, Engine::kMouse); }

void Session::pointerDown(float x, float y, Engine::PointerId id) {
    if (!overlay_->tap(x, y)) engine_->pointerDown(x, y, id);
}

void Session::restart() {
    shutDown();
    std::string error;
    // Starts at the title whatever scene the session was first booted with.
    if (!boot("TitleScene", error)) host_.restartFailed(error);
}

bool Session::screenshot(const std::string& pngPath, std::string& error) {
    return host_.screenshot(*engine_, pngPath, error);
}

}  // namespace wr
