#pragma once
// A scene: a tree of objects under an invisible root that spans the canvas, with an
// index by name so that the many lookups at scene start do not walk the tree.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/types.h"
#include "engine/object.h"

namespace wr {

class Engine;
class Registry;
struct Services;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Object& root() { return *root_; }
    const Object& root() const { return *root_; }
    Engine* engine() const { return engine_; }
    // The services of the engine that runs the scene (none before it does): an object
    // plays its sounds through them without reaching for the engine itself.
    const Services* services() const { return services_; }

    // Creates an object under PARENT (the root when null) and returns it.
    Object& create(const std::string& name, Object* parent = nullptr);

    // The first object named NAME, in tree order, that is shown with all its parents.
    Object* findShown(std::string_view name) const;
    // Every object named NAME, shown or not, in tree order.
    const std::vector<Object*>& all(std::string_view name) const;

    // Resolves every button binding to its component (engine/bindings.h), an argument
    // being what its text reads as; returns the problems found, each after its button's path.
    std::vector<std::string> resolveBindings(const Registry& registry);

    // Canvas: 750 layout units across narrow screens (aspect below 0.7), 1000 on wider
    // ones; scale converts layout units to pixels. The canvas covers FRAME, a part of the
    // WIDTH x HEIGHT screen in pixels (origin lower-left), or the whole screen.
    void setScreen(int width, int height);
    void setScreen(int width, int height, Rect frame);
    float scale() const { return scale_; }
    Vec2 canvasSize() const { return canvas_; }
    // The canvas's lower-left corner on the screen, in layout units.
    Vec2 canvasOrigin() const { return origin_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    // Layout units (origin lower-left) to screen pixels (origin top-left), and back: the
    // one conversion every tap, ring, dump and script goes through.
    Vec2 toScreen(Vec2 layout) const {
        return {layout.x * scale_, static_cast<float>(height_) - layout.y * scale_};
    }
    Vec2 toLayout(Vec2 pixel) const { return {pixel.x / scale_, (static_cast<float>(height_) - pixel.y) / scale_}; }
    // A layout rectangle's centre on the screen, where a finger taps it.
    Vec2 screenCentre(const Rect& layout) const { return toScreen({layout.x + layout.w / 2, layout.y + layout.h / 2}); }

    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    void clearDirty() { dirty_ = false; }

    // Objects in tree order (root excluded).
    std::vector<Object*> objects() const;
    // Their components, in the same order.
    const std::vector<Component*>& components() const;
    // The objects that carry an animation controller, in the same order.
    const std::vector<Object*>& animated() const;

private:
    friend class Object;
    friend class Engine;
    void index(Object& object);
    void unindex(Object& object);
    static bool treeBefore(const Object* a, const Object* b);
    // The tree-order list is built once per change of the tree: the frame lists the
    // objects several times.
    void treeChanged() { orderStale_ = true; }

    std::string name_;
    std::shared_ptr<Object> root_;
    Engine* engine_ = nullptr;
    const Services* services_ = nullptr;
    std::unordered_map<std::string, std::vector<Object*>> byName_;
    mutable std::vector<Object*> order_;
    mutable std::vector<Component*> componentOrder_;
    mutable std::vector<Object*> animated_;
    mutable bool orderStale_ = true;
    int width_ = 540, height_ = 960;
    float scale_ = 0.72f;
    Vec2 canvas_{750, 1333.3334f};
    Vec2 origin_{};
    bool dirty_ = true;
};

}  // namespace wr
