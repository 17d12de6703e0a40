// libFuzzer target: any bytes as an automation script, run on the test scene. Commands
// that would touch files (dump to a path, screenshots) stay inside the process, and an
// input stops after a few thousand frames, so that "wait 3600" is not taken for a hang.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "qa/dump.h"
#include "qa/script.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace {

struct OutOfFrames {};

struct Assets {
    wr::Registry registry;
    wr::AssetCatalog catalog = wr::AssetCatalog::scan(WR_SOURCE_DIR "/tests/assets");
    wr::SceneLoader loader{registry, catalog};
    Assets() { wr::registerEngineComponents(registry); }
};

class FuzzHost : public wr::ScriptHost {
public:
    explicit FuzzHost(Assets& assets) : assets_(assets) { boot(); }
    wr::Engine& engine() override { return *engine_; }
    void frame() override {
        if (++frames_ > kFrames) throw OutOfFrames{};
        engine_->frame(1.0 / 60);
    }
    void restart() override { boot(); }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no screen while fuzzing";
        return false;
    }

private:
    static constexpr long kFrames = 600;

    void boot() {
        engine_.reset();
        host_ = std::make_unique<wr::MemoryHost>();
        wr::Services services = host_->services();
        services.sprites = &assets_.catalog;
        engine_ = std::make_unique<wr::Engine>(assets_.registry, services);
        engine_->setSceneFactory([this](const std::string& name, std::vector<std::string>& errors) {
            return assets_.loader.load(name, errors);
        });
        std::vector<std::string> errors;
        engine_->loadSceneNow("TestScene", errors);
    }

    Assets& assets_;
    std::unique_ptr<wr::MemoryHost> host_;
    std::unique_ptr<wr::Engine> engine_;
    long frames_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Assets assets;
    FuzzHost host(assets);
    wr::ScriptRunner runner(host);
    runner.addCommand("dump", 1, 1, [&host](const std::vector<std::string>&) {
        wr::ScriptRunner::Result r;
        r.output = wr::dumpState(host.engine());
        return r;
    });
    std::ostringstream err;
    try {
        runner.runText(std::string(reinterpret_cast<const char*>(data), size), "fuzzed.script", err);
    } catch (const OutOfFrames&) {
    }
    return 0;
}
