#pragma once
// An engine with the in-memory host and the simulated ad network on its clock; a full-
// screen ad sends the app to the background and brings it back, as on a phone.

#include <gtest/gtest.h>

#include "ads/register.h"
#include "hints/register.h"
#include "platform/engine.h"
#include "platform/memory_services.h"
#include "platform/sim_ads.h"

namespace wr::testing {

struct AdWorld {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<SimAdNetwork> net;
    std::unique_ptr<Engine> engine;

    explicit AdWorld(SimAdSettings settings = {}) {
        registry.appStarted();
        registerEngineComponents(registry);
        registerAds(registry);
        registerHints(registry);
        registry.appStarted();
        Services s = host.services();
        net = std::make_unique<SimAdNetwork>(host.mainThread, settings, [this] { return engine ? engine->time() : 0.0; });
        s.ads = net.get();
        engine = std::make_unique<Engine>(registry, s);
        net->onCoverOpened = [this] { engine->goToBackground(); };
        net->onCoverClosed = [this] { engine->returnFromBackground(); };
    }
    ~AdWorld() {
        engine.reset();  // the components release their ads before the network goes
        net.reset();
    }
    void frame() {
        net->tick();
        engine->frame(1.0 / 60.0);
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
