#pragma once
// An engine with the in-memory host and the simulated ad network, in the app's own frame
// order: the host's clock moves on, the network ticks on it, then the engine's frame runs
// (asleep while the app is in the background). The network's clock is the host's, so a
// full-screen ad counts down while the game sleeps under it, as on a phone.

#include <gtest/gtest.h>

#include "ads/register.h"
#include "engine/engine.h"
#include "hints/register.h"
#include "sim/memory_services.h"
#include "sim/sim_ads.h"

namespace wr::testing {

struct AdWorld {
    static constexpr double kFrame = 1.0 / 60.0;
    MemoryHost host;
    Registry registry;
    double hostTime = 0;
    std::unique_ptr<SimAdNetwork> net;
    std::unique_ptr<Engine> engine;

    // PAUSES: whether a full-screen ad sends the app to the background, as on a phone.
    explicit AdWorld(SimAdSettings settings = {}, bool pauses = true) {
        registry.appStarted();
        registerEngineComponents(registry);
        registerAds(registry);
        registerHints(registry);
        registry.appStarted();
        Services s = host.services();
        net = std::make_unique<SimAdNetwork>(host.mainThread, settings, [this] { return hostTime; });
        net->reachable = [this] { return host.system.networkReachable(); };
        s.ads = net.get();
        engine = std::make_unique<Engine>(registry, s);
        if (pauses) {
            net->onCoverOpened = [this] { engine->goToBackground(Engine::Away::FullScreenAd); };
            net->onCoverClosed = [this] { engine->returnFromBackground(Engine::Away::FullScreenAd); };
        }
    }
    ~AdWorld() {
        engine.reset();  // the components release their ads before the network goes
        net.reset();
    }
    void frame() {
        hostTime += kFrame;
        net->tick();
        engine->frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    template <class T>
    T& attach(Object& o, const char* type) {
        auto c = registry.find(type)->instantiate();
        o.addComponent(c);
        return static_cast<T&>(*c);
    }
    // Lines of the log that equal LINE.
    int count(const std::string& line) const {
        int n = 0;
        for (auto& l : host.log.lines()) n += l == line;
        return n;
    }
    // Index of the first log line equal to LINE, or -1.
    int at(const std::string& line) const {
        const auto& lines = host.log.lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace wr::testing
