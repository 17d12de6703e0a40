/*
 * Holds the tree of UI objects together and works out where each one lies on the canvas. A parent
 * owns its children through shared pointers, while the links back to parent and scene are plain
 * pointers. Handles lock their object for the length of one call and forward to it. Setters store
 * a value and mark the scene dirty, and changes to the tree's make-up are also reported to the
 * scene. Rectangles are not stored but computed on request, from the root down, so a change to a
 * parent shows in its descendants at the next query.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/scene.h"

namespace wr {

// --- ObjectRef: every call on an empty handle does nothing -------------------------

void ObjectRef::setShown(bool shown) const {
    if (auto o = lock()) o->setShown(shown);
}
bool ObjectRef::shown() const {
    auto o = lock();
    return o && o->shown();
}
std::string ObjectRef::name() const {
    auto o = lock();
    return o ? o->name() : std::string{};
}
std::string ObjectRef::text() const {
    auto o = lock();
    return o && o->text() ? o->text()->value : std::string{};
}
void ObjectRef::setText(const std::string& text) const {
    if (auto o = lock()) o->setText(text);
}
std::string ObjectRef::spriteName() const {
    auto o = lock();
    return o && o->image() ? o->image()->sprite.name : std::string{};
}
void ObjectRef::setSprite(const Sprite& sprite) const {
    if (auto o = lock()) o->setSprite(sprite);
}
// Reads 0 both for an empty handle and for an object without an image.
float ObjectRef::alpha() const {
    auto o = lock();
    return o && o->image() ? o->image()->tint.a : 0.f;
}
void ObjectRef::setAlpha(float alpha) const {
    if (auto o = lock()) o->setAlpha(alpha);
}
// Stays silent unless the object has a sound source and a scene with an audio service, and the
// clip is not empty. Whether the object is shown plays no part.
void ObjectRef::playOneShot(const SoundClip& clip) const {
    auto o = lock();
    if (!o || !o->hasSoundSource() || clip.empty() || !o->scene() || !o->scene()->services()) return;
    if (auto* audio = o->scene()->services()->audio) audio->playOneShot(clip.name);
}
Animator* ObjectRef::animator() const {
    auto o = lock();
    return o ? o->animator() : nullptr;
}

// --- Object -------------------------------------------------------------------------

Object::~Object() {
    // Components first, as the members' own order would have it. Then the subtree is
    // taken apart here, one object at a time, rather than by one destructor inside the
    // next: a deep tree must not cost a stack frame for each level.
    components_.clear();
    std::vector<std::shared_ptr<Object>> doomed = std::move(children_);
    children_.clear();
    while (!doomed.empty()) {
        std::shared_ptr<Object> o = std::move(doomed.back());
        doomed.pop_back();
        if (o.use_count() > 1) continue;  // held elsewhere: it lives on with its own children
        // Components go before children here too. With its children moved to the list, the object
        // dies at the end of this pass with nothing left to recurse into.
        o->components_.clear();
        for (auto& child : o->children_) doomed.push_back(std::move(child));
        o->children_.clear();
    }
}

// The root's name is left out: for B inside A inside the root this gives "A/B". An object without
// a parent gives just its own name.
std::string Object::path() const {
    std::string p = name_;
    for (Object* o = parent_; o && o->parent_; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool Object::shownInScene() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->shown_ || o->removed_) return false;
    return true;
}

void Object::markDirty() const {
    if (scene_) scene_->markDirty();
}

namespace {
// A hidden subtree's animators start over when it is shown again, even within a frame.
void forgetAnimatorsShown(Object& top) {
    // A list of work instead of recursion, so the depth of the tree costs no stack. Descendants
    // are included because hiding the top hides them without touching their own flags.
    std::vector<Object*> pending{&top};
    while (!pending.empty()) {
        Object* object = pending.back();
        pending.pop_back();
        if (Animator* a = object->animator()) a->wasShown = false;
        for (auto& child : object->children()) pending.push_back(child.get());
    }
}
}  // namespace

void Object::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    markDirty();
    if (!shown) forgetAnimatorsShown(*this);
}

void Object::setText(const std::string& text) {
    // An object without a text part gains one here, with the default size, colour and alignment.
    if (!text_) text_.emplace();
    if (text_->value == text) return;
    text_->value = text;
    markDirty();
}

void Object::setSprite(const Sprite& sprite) {
    if (!image_) image_.emplace();
    if (image_->sprite == sprite) return;
    image_->sprite = sprite;
    markDirty();
}

void Object::setAlpha(float alpha) {
    if (!image_) image_.emplace();
    if (image_->tint.a == alpha) return;
    image_->tint.a = alpha;
    markDirty();
}

// Kept apart from rect_, so an animation never alters the layout position the game reads and sets.
// An unchanged pose asks for no redraw.
void Object::setAnimPose(Vec2 offset, float scale) {
    if (animOffset_ == offset && animScale_ == scale) return;
    animOffset_ = offset;
    animScale_ = scale;
    markDirty();
}

void Object::setLayoutPosition(Vec3 position) {
    if (rect_.position.x == position.x && rect_.position.y == position.y && rect_.position.z == position.z) return;
    rect_.position = position;
    markDirty();
}

void Object::setAnchors(Vec2 anchorMin, Vec2 anchorMax) {
    rect_.anchorMin = anchorMin;
    rect_.anchorMax = anchorMax;
    markDirty();
}

Rect Object::layoutRectIn(const Rect& parentRect) const { return placeIn(parentRect); }

// In a 200 by 100 parent at the origin, with anchors and pivot at 0.5, size 100 by 40 and position
// (10, 0), the pivot lands at (110, 50) and the result is {60, 30, 100, 40}. An animation scale of
// 2 keeps that pivot and gives {10, 10, 200, 80}.
Rect Object::placeIn(const Rect& parentRect) const {
    const RectPart& r = tallRect_ && parentRect.h >= tallRect_->minHeight ? tallRect_->rect : rect_;
    const float ax0 = parentRect.x + r.anchorMin.x * parentRect.w;
    const float ay0 = parentRect.y + r.anchorMin.y * parentRect.h;
    const float ax1 = parentRect.x + r.anchorMax.x * parentRect.w;
    const float ay1 = parentRect.y + r.anchorMax.y * parentRect.h;
    // Size is added to the anchor box's span. With anchors at 0 and 1 in a parent 200 wide, a size
    // of -20 gives a width of 180; with both anchors equal, the size is the width itself.
    const float w = (ax1 - ax0) + r.size.x;
    const float h = (ay1 - ay0) + r.size.y;
    // The pivot sits at the anchor box's pivot point, moved by the layout position.
    const float px = ax0 + (ax1 - ax0) * r.pivot.x + r.position.x + animOffset_.x;
    const float py = ay0 + (ay1 - ay0) * r.pivot.y + r.position.y + animOffset_.y;
    const float sw = w * animScale_, sh = h * animScale_;
    return Rect{px - r.pivot.x * sw, py - r.pivot.y * sh, sw, sh};
}

Rect Object::layoutRect() const {
    // The root spans the canvas; an object outside any scene is placed in an empty rectangle.
    if (!parent_) {
        if (!scene_) return placeIn(Rect{});
        const Vec2 origin = scene_->canvasOrigin();
        // The root's own rect_ is not consulted.
        return Rect{origin.x, origin.y, scene_->canvasSize().x, scene_->canvasSize().y};
    }
    // From the top down, over the chain of parents gathered first: no stack frame per level.
    constexpr size_t kNear = 32;
    // Chains of up to 32 objects fit in this array and need no heap allocation; deeper ones spill
    // into far.
    const Object* near[kNear];
    std::vector<const Object*> far;
    size_t count = 0;
    for (const Object* o = this; o->parent_; o = o->parent_) {
        if (count < kNear)
            near[count] = o;
        else
            far.push_back(o);
        ++count;
    }
    // The outermost object gathered, a direct child of the top. The chain holds at least this
    // object, so count - 1 is valid. With 40 gathered, the last is far[7], at index 39.
    const Object* top = count <= kNear ? near[count - 1] : far.back();
    // Recursion goes one level only, as this parent has no parent of its own.
    Rect r = top->parent_->layoutRect();  // the root's (or a parentless object's) own rectangle
    for (size_t i = count; i-- > 0;) r = (i < kNear ? near[i] : far[i - kNear])->placeIn(r);
    return r;
}

Vec3 Object::worldPosition() const {
    const Rect r = layoutRect();
    const float s = scene_ ? scene_->scale() : 1.f;
    // Must make the same choice of rectangle as placeIn, or the pivot of one layout would be
    // applied to the other's rectangle.
    const Vec2 pivot = tallRect_ && parent_ && parent_->layoutRect().h >= tallRect_->minHeight ? tallRect_->rect.pivot
                                                                                             : rect_.pivot;
    return Vec3{(r.x + pivot.x * r.w) * s, (r.y + pivot.y * r.h) * s, rect_.position.z};
}

// Works by difference, so anchors and animation offset need not be undone. At scale 2, going from
// pixel 100 to 130 adds 15 to the layout position. The z value is taken over unscaled.
void Object::setWorldPosition(Vec3 position) {
    const Vec3 now = worldPosition();
    const float s = scene_ ? scene_->scale() : 1.f;
    setLayoutPosition(Vec3{rect_.position.x + (position.x - now.x) / s, rect_.position.y + (position.y - now.y) / s,
                           position.z});
}

void Object::setAnimator(std::unique_ptr<Animator> animator) {
    animator_ = std::move(animator);
    if (scene_) scene_->treeChanged();
}

Object& Object::addChild(std::shared_ptr<Object> child) {
    child->parent_ = this;
    // Taken from a counter that only counts up here, not from the number of children, so a removal
    // cannot lead to two siblings with the same order.
    child->siblingOrder_ = nextSiblingOrder_++;
    // The reference is taken before the pointer is moved away. The parent link and order are
    // already set when the scene indexes the child.
    Object& added = *child;
    children_.push_back(std::move(child));
    if (scene_) scene_->index(added);
    markDirty();
    return added;
}

// The component learns its object first, and its engine only if the object is already in a scene.
void Object::addComponent(std::shared_ptr<Component> component) {
    component->object_ = this;
    if (scene_) component->engine_ = scene_->engine();
    components_.push_back(std::move(component));
    if (scene_) scene_->treeChanged();
}

}  // namespace wr
