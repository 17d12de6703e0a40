/*
 * Keeps a tree of objects together with two derived views of it: lists by name, and flat
 * tree-order lists of objects, components and animated objects. Attaching or detaching a subtree
 * updates the name lists at once through index and unindex, but only marks the flat lists stale;
 * the next reader rebuilds all three in one walk. Both views rely on the same order, parent before
 * children and siblings by age. The canvas size and scale are worked out separately, from the
 * screen frame.
 */
#include "engine/scene.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "engine/bindings.h"
#include "engine/component.h"
#include "engine/registry.h"

namespace wr {

Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_shared<Object>("")) {
    // The constructor does not index the root, so its scene pointer is set by hand.
    root_->scene_ = this;
    // Nothing is drawn or tapped beside the canvas: on a wide screen that is outside the frame.
    root_->clips_ = true;
    setScreen(540, 960);
}

Scene::~Scene() = default;

Object& Scene::create(const std::string& name, Object* parent) {
    return (parent ? *parent : *root_).addChild(std::make_shared<Object>(name));
}

// Tree order: a parent before its children, siblings in the order they were added.
bool Scene::treeBefore(const Object* a, const Object* b) {
    if (a == b) return false;
    size_t da = a->depth_, db = b->depth_;
    for (; da > db; --da) {
        a = a->parent_;
        if (a == b) return false;  // B holds A
    }
    for (; db > da; --db) {
        b = b->parent_;
        if (a == b) return true;  // A holds B
    }
    // Both are now at equal depth and neither holds the other. They climb in step until they share
    // a parent, because sibling orders compare only under one parent.
    while (a->parent_ != b->parent_) {
        a = a->parent_;
        b = b->parent_;
    }
    return a->siblingOrder_ < b->siblingOrder_;
}

void Scene::index(Object& top) {
    treeChanged();
    // Each object of the attached subtree goes straight to its place in its name's list,
    // which stays in tree order: usually at the end, else found by halving.
    std::vector<Object*> pending{&top};
    while (!pending.empty()) {
        Object& object = *pending.back();
        pending.pop_back();
        object.scene_ = this;
        // A child is pushed only after its parent is handled, so the parent's depth is already
        // right here. It must be set before the insertion below, since treeBefore climbs by depth.
        object.depth_ = object.parent_ ? object.parent_->depth_ + 1 : 0;
        for (auto& c : object.components_) c->engine_ = engine_;
        auto& list = byName_[object.name()];
        if (list.empty() || treeBefore(list.back(), &object))
            list.push_back(&object);
        else
            list.insert(std::upper_bound(list.begin(), list.end(), &object, treeBefore), &object);
        for (auto& child : object.children_) pending.push_back(child.get());
    }
}

void Scene::unindex(Object& top) {
    treeChanged();
    // One pass over each name's list, however large the subtree.
    std::unordered_map<std::string_view, std::unordered_set<const Object*>> leaving;
    std::vector<Object*> pending{&top};
    while (!pending.empty()) {
        Object& object = *pending.back();
        pending.pop_back();
        leaving[object.name()].insert(&object);
        for (auto& child : object.children_) pending.push_back(child.get());
    }
    for (const auto& entry : leaving) {
        auto it = byName_.find(std::string(entry.first));
        if (it == byName_.end()) continue;
        const auto& objects = entry.second;
        // Erasing keeps the order of those that stay, so the list needs no sorting. A list left
        // empty keeps its key, and lookups then find no object in it.
        std::erase_if(it->second, [&](const Object* o) { return objects.count(o) > 0; });
    }
}

Object* Scene::findShown(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    for (Object* o : it->second)
        if (o->shownInScene()) return o;
    return nullptr;
}

const std::vector<Object*>& Scene::all(std::string_view name) const {
    // Static, because the caller gets a reference that must outlive this call.
    static const std::vector<Object*> none;
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? none : it->second;
}

const std::vector<Component*>& Scene::components() const {
    // Called for its side effect: it refills this list too. The reference returned shows new
    // contents after a later rebuild, so don't hold it or iterate over it across tree changes.
    if (orderStale_) objects();
    return componentOrder_;
}

const std::vector<Object*>& Scene::animated() const {
    if (orderStale_) objects();
    return animated_;
}

std::vector<Object*> Scene::objects() const {
    if (!orderStale_) return order_;
    std::vector<Object*>& out = order_;
    out.clear();
    std::vector<Object*> stack;
    // Pushed last to first, so that the first child is popped first and its whole subtree comes
    // out before the next sibling.
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    componentOrder_.clear();
    animated_.clear();
    for (Object* o : out) {
        for (auto& c : o->components_) componentOrder_.push_back(c.get());
        if (o->animator_) animated_.push_back(o);
    }
    orderStale_ = false;
    return out;
}

void Scene::setScreen(int width, int height) { setScreen(width, height, Rect{0, 0, float(width), float(height)}); }

void Scene::setScreen(int width, int height, Rect frame) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    frame.w = std::max(1.f, frame.w);
    frame.h = std::max(1.f, frame.h);
    // The clamps above keep both divisions off zero. A 540 x 960 frame has aspect 0.5625, so 750
    // units across, scale 0.72 and a canvas about 1333.3 high; 1280 x 720 gives 1000 across, scale
    // 1.28 and height 562.5.
    const float aspect = frame.w / frame.h;
    const float across = aspect >= 0.7f ? 1000.f : 750.f;
    scale_ = frame.w / across;
    canvas_ = Vec2{across, frame.h / scale_};
    origin_ = Vec2{frame.x / scale_, frame.y / scale_};
    dirty_ = true;
}

std::vector<std::string> Scene::resolveBindings(const Registry& registry) {
    std::vector<std::string> problems;
    BindingResolver resolver(*this, registry);
    for (Object* o : objects()) {
        if (!o->button()) continue;
        for (Binding& b : o->button()->bindings)
            for (auto& problem : resolver.resolve(*o, b, WrittenArg::Text))
                problems.push_back(o->path() + ": " + problem.text);
    }
    return problems;
}

}  // namespace wr
