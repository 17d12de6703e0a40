// One resolver for button bindings: a scene file and the same scene built in code (as
// the test fixtures build theirs) resolve each binding to the same component, and refuse
// the same bindings with the same words.

#include <optional>

#include "loader_fixture.h"

namespace wr::testing {
namespace {

struct Carrier {
    const char* name;
    const char* component;  // a type, or null for none
};

struct Case {
    const char* name;
    std::vector<Carrier> objects;  // before the button, which is "Button" and carries nothing
    const char* type;
    const char* op;
    std::optional<std::string> arg;  // written as a string (code has text alone, so an
                                     // integer written in a file may read as text there)
    const char* target = nullptr;
    const char* resolvedOn = nullptr;  // the object whose component it runs; null: refused
};

const Case kCases[] = {
    {"on the scene's only carrier", {{"G", "Gadget"}}, "Gadget", "Ring", {}, nullptr, "G"},
    {"on the target", {{"G1", "Gadget"}, {"G2", "Gadget"}}, "Gadget", "Say", "hi", "G2", "G2"},
    {"no argument for an integer", {{"G", "Gadget"}}, "Gadget", "Jump", {}},
    {"an object argument", {{"G", "Gadget"}, {"Door", nullptr}}, "Gadget", "Open", "Door", nullptr, "G"},
    {"unknown type", {{"G", "Gadget"}}, "Gizmo", "Ring", {}},
    {"unknown operation", {{"G", "Gadget"}}, "Gadget", "Fly", {}},
    {"text for an integer", {{"G", "Gadget"}}, "Gadget", "Jump", "two"},
    {"an argument for no argument", {{"G", "Gadget"}}, "Gadget", "Ring", "loud"},
    {"no argument for a string", {{"G", "Gadget"}}, "Gadget", "Say", {}},
    {"an object argument that names nobody", {{"G", "Gadget"}}, "Gadget", "Open", "Ghost"},
    {"an object argument that names two", {{"G", "Gadget"}, {"D", nullptr}, {"D", nullptr}}, "Gadget", "Open", "D"},
    {"a missing target", {{"G", "Gadget"}}, "Gadget", "Ring", {}, "Nobody"},
    {"a target written as a path", {{"G", "Gadget"}}, "Gadget", "Ring", {}, "Room/G"},
    {"an ambiguous target", {{"G", "Gadget"}, {"G", "Gadget"}}, "Gadget", "Ring", {}, "G"},
    {"a target without the component", {{"G", "Gadget"}, {"P", nullptr}}, "Gadget", "Ring", {}, "P"},
    {"several carriers and no target", {{"G1", "Gadget"}, {"G2", "Gadget"}}, "Gadget", "Ring", {}},
    {"no carrier at all", {{"P", nullptr}}, "Gadget", "Ring", {}},
};

std::string sceneFile(const Case& c) {
    std::string text;
    for (const Carrier& o : c.objects) {
        text += "[[object]]\nname = \"" + std::string(o.name) + "\"\n";
        if (o.component) text += "[[object.component]]\ntype = \"" + std::string(o.component) + "\"\n";
    }
    text += "[[object]]\nname = \"Button\"\non_tap = [{ type = \"" + std::string(c.type) + "\", op = \"" + c.op + "\"";
    if (c.arg) text += ", arg = \"" + *c.arg + "\"";
    if (c.target) text += ", target = \"" + std::string(c.target) + "\"";
    return text + " }]\n";
}

std::unique_ptr<Scene> sceneInCode(const Case& c, const Registry& registry) {
    auto scene = std::make_unique<Scene>("Snippet");
    for (const Carrier& o : c.objects) {
        Object& object = scene->create(o.name);
        if (o.component) object.addComponent(registry.find(o.component)->instantiate());
    }
    Object& button = scene->create("Button");
    button.button().emplace().bindings.push_back(
        Binding{c.type, c.op, c.arg.value_or(""), c.target ? c.target : "", {}});
    return scene;
}

// The message after "FILE:LINE: " or "PATH: ".
std::vector<std::string> messages(const std::vector<std::string>& lines, const std::string& marker) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        const size_t at = l.find(marker);
        out.push_back(at == std::string::npos ? l : l.substr(at + marker.size()));
    }
    return out;
}

std::string runsOn(Scene& scene) {
    Object* button = scene.all("Button").front();
    auto component = button->button()->bindings.front().component.lock();
    return component ? component->object().name() : std::string("nothing");
}

TEST_F(LoaderTest, ASceneFileAndTheSameSceneInCodeResolveBindingsAlike) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = sceneFile(c);
        auto loaded = parse(text);
        std::vector<std::string> fromFile;
        for (const auto& e : errors) {
            const size_t at = e.find(".toml:");
            fromFile.push_back(e.substr(e.find(": ", at) + 2));
        }
        auto built = sceneInCode(c, registry);
        const auto fromCode = messages(built->resolveBindings(registry), "Button: ");
        EXPECT_EQ(fromFile, fromCode) << text;
        if (c.resolvedOn) {
            ASSERT_NE(loaded, nullptr) << joined(errors);
            EXPECT_EQ(runsOn(*loaded), c.resolvedOn);
            EXPECT_EQ(runsOn(*built), c.resolvedOn);
        } else {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_FALSE(fromCode.empty());
        }
    }
}

}  // namespace
}  // namespace wr::testing
