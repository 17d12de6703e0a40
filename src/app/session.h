#pragma once
// One run of the game as every host plays it: the save and settings opened, the
// simulated ad network and its overlay, the engine on the scene files, the first scene,
// the order of a frame, the script runner, and a restart as after a kill. A host brings
// its window or page, its services and its loop; what it alone can make or do it gives
// through SessionHost.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/languages.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/services.h"
#include "qa/script.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/ad_overlay.h"
#include "sim/sim_ads.h"

namespace wr {

class SessionHost {
public:
    virtual ~SessionHost() = default;
    // The save and the player's settings, opened again at every boot as at an app start.
    virtual std::unique_ptr<ProgressStore> openStore() = 0;
    virtual std::unique_ptr<Settings> openSettings() = 0;
    // The languages the device's user prefers, first first, read at every boot; none: the
    // game's own.
    virtual std::vector<std::string> deviceLocales() const = 0;
    // The screen as the host has it now: its size in pixels and the safe area.
    virtual ScreenInfo screen() const = 0;
    // The host's wall clock in seconds, which a played frame's length is read from.
    virtual double now() const = 0;
    // Shows what the frame has changed, if anything.
    virtual void present(Engine& engine) = 0;
    // A script's frame as this host runs it: on the virtual clock, or played in a window.
    virtual void scriptFrame() = 0;
    virtual bool screenshot(Engine& engine, const std::string& pngPath, std::string& error) = 0;
    // A script's restart found the title scene broken: ERRORS, a line each.
    virtual void restartFailed(const std::string& errors) = 0;
};

// The lines of ERRORS as one text, each ending in a newline.
std::string errorLines(const std::vector<std::string>& errors);

class Session final : public ScriptHost {
public:
    // A script's frame, and every frame of a headless run, on the virtual clock.
    static constexpr double kScriptFrame = 1.0 / 60.0;
    // A window or tab that stalled does not make the game's clock jump.
    static constexpr double kLongestFrame = 0.1;

    struct Setup {
        // The host's log, analytics, system, share sheet and audio, for the whole run;
        // the session fills in the rest at each boot.
        Services lent;
        SimAdSettings ads;
        bool mute = false;                // this run is silent whatever the settings say
        std::optional<Language> language;  // this run's language whatever the settings say
    };

    // Scenes are read through ASSETS (which a host may scan again while the game runs)
    // with the components of REGISTRY.
    Session(const Registry& registry, AssetCatalog& assets, SessionHost& host, Setup setup);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // As at app start: opens the save and settings, builds the engine and loads SCENE.
    // False with ERROR (a line for each problem) when the scene cannot be loaded.
    bool boot(const std::string& scene, std::string& error);
    // What a kill ends: the engine (and its components' ads) before the network.
    void shutDown();

    // One frame as the player sees it: as long as the host's clock says since the last
    // one (at most kLongestFrame), then shown.
    void play();
    // One frame of DT seconds, not shown.
    void step(double dt);
    // The next played frame counts from now: the frames of a script ran on their own clock.
    void playFromNow();

    const SceneLoader& loader() const { return loader_; }
    SimAdNetwork& ads() { return *ads_; }
    // Made on first use, with the ad network's commands.
    ScriptRunner& scriptRunner();

    // ScriptHost
    Engine& engine() override { return *engine_; }
    void frame() override { host_.scriptFrame(); }
    double clock() override { return hostTime_; }
    void tap(float x, float y) override;
    // A finger or the mouse going down: the ad on screen takes it first, else the game.
    void pointerDown(float x, float y, Engine::PointerId id);
    void restart() override;
    bool screenshot(const std::string& pngPath, std::string& error) override;

private:
    const Registry& registry_;
    AssetCatalog& assets_;
    SessionHost& host_;
    Setup setup_;
    SceneLoader loader_;
    LanguageChoice languages_;
    MainThreadQueue mainThread_;
    // Made again in place at every boot, so that what holds it across a restart (the
    // script runner's ad commands) finds the new network where the old one was.
    std::optional<SimAdNetwork> ads_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AdOverlay> overlay_;
    std::unique_ptr<ScriptRunner> runner_;
    double hostTime_ = 0;  // runs on while the game sleeps in the background
    double lastPlayed_ = 0;
};

}  // namespace wr
