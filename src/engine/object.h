#pragma once
// Scene objects: the named elements of a scene's UI tree, and the handles that
// refer to them across time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"
#include "engine/animator.h"

namespace wr {

class Animator;
class Component;
class Scene;
class Object;

enum class Align { Left, Center, Right };

struct TextPart {
    std::string value;
    float size = 32;  // layout units
    Color color{0, 0, 0, 1};
    Align align = Align::Center;
    bool bold = false;
    // From one line's top to the next, in multiples of the size; 0: the font's own line height.
    float lineSpacing = 0;
    friend bool operator==(const TextPart&, const TextPart&) = default;
};

struct ImagePart {
    Sprite sprite;  // empty: a plain rectangle in the tint colour
    Color tint{1, 1, 1, 1};
    bool preserveAspect = false;
    friend bool operator==(const ImagePart&, const ImagePart&) = default;
};

// One tap binding of a button: run OPERATION with ARGUMENT on a component of TYPE.
struct Binding {
    std::string type;
    std::string operation;
    std::string argument;  // as written; empty when the operation takes none
    std::string target;    // object carrying the component; empty: own object, else the scene's one
    // Resolved when the scene is built.
    std::weak_ptr<Component> component;
};

struct ButtonPart {
    std::vector<Binding> bindings;
};

// Unity-style UI rectangle: anchors and pivot normalised in the parent, position and
// size in layout units, origin lower-left.
struct RectPart {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec3 position{};  // the layout position, relative to the anchors
    Vec2 size{100, 100};
    friend bool operator==(const RectPart&, const RectPart&) = default;
};

// A second layout for a tall parent: from MINHEIGHT layout units of the parent's height
// on, the object is laid out by RECT instead (the inventory bar takes two rows on a tall
// phone, say). For layout only: what the game moves or re-anchors is the first rect.
struct TallRectPart {
    float minHeight = 0;
    RectPart rect;
};

// A weak handle: reads as empty once the object is removed. Every convenience call
// on an empty handle does nothing and reads as a default value.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const std::shared_ptr<Object>& object) : object_(object) {}  // NOLINT: handles convert freely

    Object* get() const { return object_.lock().get(); }
    std::shared_ptr<Object> lock() const { return object_.lock(); }
    explicit operator bool() const { return !object_.expired(); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

    void show() const { setShown(true); }
    void hide() const { setShown(false); }
    void setShown(bool shown) const;
    bool shown() const;  // its own flag
    std::string name() const;

    std::string text() const;
    void setText(const std::string& text) const;
    std::string spriteName() const;
    void setSprite(const Sprite& sprite) const;
    float alpha() const;
    void setAlpha(float alpha) const;
    void playOneShot(const SoundClip& clip) const;
    Animator* animator() const;

private:
    std::weak_ptr<Object> object_;
};

// Field kinds that ask the loader for an object with a text or an image.
struct TextRef : ObjectRef {
    using ObjectRef::ObjectRef;
};
struct ImageRef : ObjectRef {
    using ObjectRef::ObjectRef;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    explicit Object(std::string name) : name_(std::move(name)) {}
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    Object* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
    Scene* scene() const { return scene_; }
    std::string path() const;

    bool shown() const { return shown_; }
    bool shownInScene() const;
    void setShown(bool shown);

    // Parts. Optional ones are created by the scene data.
    RectPart& rect() { return rect_; }
    const RectPart& rect() const { return rect_; }
    std::optional<TallRectPart>& tallRect() { return tallRect_; }
    const std::optional<TallRectPart>& tallRect() const { return tallRect_; }
    std::optional<TextPart>& text() { return text_; }
    const std::optional<TextPart>& text() const { return text_; }
    std::optional<ImagePart>& image() { return image_; }
    const std::optional<ImagePart>& image() const { return image_; }
    std::optional<ButtonPart>& button() { return button_; }
    const std::optional<ButtonPart>& button() const { return button_; }
    bool hasSoundSource() const { return soundSource_; }
    void setSoundSource(bool has) { soundSource_ = has; }
    Animator* animator() const { return animator_.get(); }
    void setAnimator(std::unique_ptr<Animator> animator);

    // Whether a tap on this object stops here (buttons and panels) or passes through.
    bool takesTaps() const { return takesTaps_; }
    void setTakesTaps(bool takes) { takesTaps_ = takes; }
    // Children are drawn and tapped only inside this object's rectangle.
    bool clipsChildren() const { return clips_; }
    void setClipsChildren(bool clips) { clips_ = clips; }

    // Setters that the game uses; each marks the frame for redraw.
    void setText(const std::string& text);
    void setSprite(const Sprite& sprite);
    void setAlpha(float alpha);
    void setLayoutPosition(Vec3 position);
    Vec3 layoutPosition() const { return rect_.position; }
    // On-screen position of the pivot, in screen pixels, origin lower-left.
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 position);
    void setAnchors(Vec2 anchorMin, Vec2 anchorMax);
    // The rectangle in layout units of the canvas, and in screen pixels (origin lower-left).
    Rect layoutRect() const;
    // The rectangle, given the parent's (for a walk down the tree that has it already).
    Rect layoutRectIn(const Rect& parentRect) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::weak_ptr<T> componentRef() const {
        for (auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return {};
    }

    bool keepsAcrossScenes() const { return persistent_; }
    bool removed() const { return removed_; }

    // What the animator draws on top of the layout: an offset and a scale around the pivot.
    Vec2 animOffset() const { return animOffset_; }
    float animScale() const { return animScale_; }
    void setAnimPose(Vec2 offset, float scale);

    // Tree building; used by the scene loader and tests.
    Object& addChild(std::shared_ptr<Object> child);
    void addComponent(std::shared_ptr<Component> component);
    void markDirty() const;

private:
    friend class Scene;
    friend class Engine;
    Rect placeIn(const Rect& parentRect) const;

    friend class Snapshot;
    std::string name_;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::shared_ptr<Object>> children_;
    bool shown_ = true;
    bool takesTaps_ = false;
    bool clips_ = false;
    bool soundSource_ = false;
    bool persistent_ = false;
    bool removed_ = false;
    // Its place in the tree, for the scene's index: the number of parents above it (set
    // while it is in a scene) and its order among its parent's children.
    size_t depth_ = 0;
    uint64_t siblingOrder_ = 0;
    uint64_t nextSiblingOrder_ = 0;  // the next child's
    Vec2 animOffset_{};
    float animScale_ = 1;
    RectPart rect_;
    std::optional<TallRectPart> tallRect_;
    std::optional<TextPart> text_;
    std::optional<ImagePart> image_;
    std::optional<ButtonPart> button_;
    std::unique_ptr<Animator> animator_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace wr
