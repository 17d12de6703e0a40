#pragma once
// The loader's tests share one tiny registry: the engine's own components and a Gadget
// with a field of every kind and an operation of every argument kind, over the test
// asset folder (sprites circle, square, star_small, star_big; sound beep).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"

namespace wr::testing {

struct Gadget : Component {
    ObjectRef objDoor;
    std::vector<ObjectRef> btnList;
    TextRef txtLabel;
    ImageRef imgPicture;
    Sprite sprIcon;
    SoundClip seChime;
    std::string strName;
    std::vector<std::string> strLines;
    int32_t count = 0;
    float speed = 0;
    bool armed = false;
    Vec2 offset;
    int32_t rings = 0;  // working state

    void Ring() { ++rings; }
    void Jump(int height) { count += height; }
    void Say(std::string line) { strName = std::move(line); }
    void Open(ObjectRef door) { door.show(); }
};

inline void registerGadget(Registry& registry) {
    registry.add<Gadget>("Gadget")
        .field("objDoor", &Gadget::objDoor, "a door")
        .field("btnList", &Gadget::btnList, "buttons")
        .field("txtLabel", &Gadget::txtLabel, "a label")
        .field("imgPicture", &Gadget::imgPicture, "a picture")
        .field("sprIcon", &Gadget::sprIcon, "a sprite")
        .field("seChime", &Gadget::seChime, "a sound")
        .field("strName", &Gadget::strName, "a string")
        .field("strLines", &Gadget::strLines, "strings")
        .field("count", &Gadget::count, "an integer")
        .field("speed", &Gadget::speed, "a float")
        .field("armed", &Gadget::armed, "a bool")
        .field("offset", &Gadget::offset, "a vector")
        .state("rings", &Gadget::rings, "rings so far")
        .op("Ring", &Gadget::Ring, "rings")
        .op("Jump", &Gadget::Jump, "jumps")
        .op("Say", &Gadget::Say, "says")
        .op("Open", &Gadget::Open, "shows an object");
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += "\n  " + l;
    return out;
}

struct LoaderTest : ::testing::Test {
    Registry registry;
    AssetCatalog assets = AssetCatalog::scan(WR_TEST_DIR "/assets");
    SceneLoader loader{registry, assets};
    std::vector<std::string> errors;

    LoaderTest() {
        registerEngineComponents(registry);
        registerGadget(registry);
    }

    std::unique_ptr<Scene> parse(const std::string& text, const std::string& file = "scenes/Snippet.toml") {
        errors.clear();
        return loader.loadText(text, file, errors);
    }
    // The one object of the scene named PATH's last part whose path is PATH.
    static Object& at(Scene& scene, const std::string& path) {
        const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        for (Object* o : scene.all(name))
            if (o->path() == path) return *o;
        ADD_FAILURE() << "no object at " << path;
        return scene.root();
    }
};

}  // namespace wr::testing
