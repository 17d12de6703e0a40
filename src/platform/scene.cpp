/*
 * Keeps one scene's tree of objects, finds them by name, fits the canvas to the screen and ties
 * buttons to the components they call. Everything hangs from an unnamed root; beside the tree, a
 * name index holds plain pointers, so it must be updated whenever a subtree comes or goes. Lookups
 * read that index, while walks over the whole scene go through the tree itself. Binding resolution
 * uses both, so it needs the tree built and indexed first.
 */
#include "platform/scene.h"

#include <algorithm>
#include <charconv>

#include "platform/component.h"
#include "platform/registry.h"

namespace wr {

Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_shared<Object>("")) {
    root_->scene_ = this;
    // Nothing is drawn or tapped beside the canvas: on a wide screen that is outside the frame.
    root_->clips_ = true;
    // 540 / 960 is 0.5625, so a new scene starts with a canvas 750 units wide and about 1333 high,
    // at scale 0.72.
    setScreen(540, 960);
}

Scene::~Scene() = default;

Object& Scene::create(const std::string& name, Object* parent) {
    // A null parent puts the object at the top level, directly under the root.
    return (parent ? *parent : *root_).addChild(std::make_shared<Object>(name));
}

void Scene::index(Object& object) {
    object.scene_ = this;
    for (auto& c : object.components_) c->engine_ = engine_;
    auto& list = byName_[object.name()];
    list.push_back(&object);
    // Keep tree order even when a subtree is attached after its later siblings.
    if (list.size() > 1) {
        // Positions come from a fresh walk of the tree, made only when the name is shared. An
        // object the walk does not reach compares as last, and the stable sort keeps such objects
        // in the order they were added.
        const auto order = objects();
        std::stable_sort(list.begin(), list.end(), [&](Object* a, Object* b) {
            return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
        });
    }
    for (auto& child : object.children_) index(*child);
}

void Scene::unindex(Object& object) {
    auto it = byName_.find(object.name());
    // The emptied list stays under its name, so lookups must treat an empty list like a missing
    // name.
    if (it != byName_.end()) std::erase(it->second, &object);
    for (auto& child : object.children_) unindex(*child);
}

Object* Scene::findShown(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    // The list is in tree order, so among several shown objects of one name the earliest in the
    // tree wins.
    for (Object* o : it->second)
        if (o->shownInScene()) return o;
    return nullptr;
}

const std::vector<Object*>& Scene::all(std::string_view name) const {
    // Gives callers a list to refer to when the name is unknown. Otherwise the result is the
    // index's own list, hidden objects included, and it changes as objects are indexed or
    // unindexed.
    static const std::vector<Object*> none;
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? none : it->second;
}

std::vector<Object*> Scene::objects() const {
    std::vector<Object*> out;
    std::vector<Object*> stack;
    // Children go on the stack last to first, so they come off in order, each followed by its own
    // subtree: A with children A1 and A2, then B, gives A, A1, A2, B. The root itself is left out.
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

void Scene::setScreen(int width, int height) { setScreen(width, height, Rect{0, 0, float(width), float(height)}); }

void Scene::setScreen(int width, int height, Rect frame) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // At least one pixel each way keeps the divisions below away from zero.
    frame.w = std::max(1.f, frame.w);
    frame.h = std::max(1.f, frame.h);
    const float aspect = frame.w / frame.h;
    // The frame's shape, not the screen's, picks the canvas width. A 1080 x 1080 frame at x = 420
    // has aspect 1, so it is 1000 units across at scale 1.08, and its origin lies about 389 units
    // in.
    const float across = aspect >= 0.7f ? 1000.f : 750.f;
    scale_ = frame.w / across;
    canvas_ = Vec2{across, frame.h / scale_};
    origin_ = Vec2{frame.x / scale_, frame.y / scale_};
    dirty_ = true;
}

// Gathers every problem instead of stopping at the first; a "continue" gives up on one binding
// only. A bad argument is reported but does not keep the component from being bound, so callers
// must look at the returned list.
std::vector<std::string> Scene::resolveBindings(const Registry& registry) {
    std::vector<std::string> problems;
    for (Object* o : objects()) {
        if (!o->button()) continue;
        for (Binding& b : o->button()->bindings) {
            const ComponentType* type = registry.find(b.type);
            if (!type) {
                problems.push_back(o->path() + ": unknown component type \"" + b.type + "\"");
                continue;
            }
            const OperationInfo* op = type->operation(b.operation);
            if (!op) {
                problems.push_back(o->path() + ": " + b.type + " has no operation \"" + b.operation + "\"");
                continue;
            }
            if (op->arg == ArgKind::None && !b.argument.empty())
                problems.push_back(o->path() + ": " + b.type + "." + b.operation + " takes no argument");
            if (op->arg == ArgKind::Int) {
                int v = 0;
                auto [p, ec] = std::from_chars(b.argument.data(), b.argument.data() + b.argument.size(), v);
                // The whole text must be a number that fits an int: "12" passes, while "", "12x",
                // "+5" and "99999999999" are reported.
                if (ec != std::errc{} || p != b.argument.data() + b.argument.size())
                    problems.push_back(o->path() + ": " + b.type + "." + b.operation +
                                       " takes an integer, got \"" + b.argument + "\"");
            }
            if (op->arg == ArgKind::Object && all(b.argument).size() != 1)
                problems.push_back(o->path() + ": " + b.type + "." + b.operation + " names object \"" +
                                   b.argument + "\", which is " + (all(b.argument).empty() ? "missing" : "ambiguous"));
            auto typeMatches = [&](Object& on) -> std::shared_ptr<Component> {
                for (auto& c : on.components())
                    if (c->typeName() == b.type) return c;
                return nullptr;
            };
            std::shared_ptr<Component> target;
            if (!b.target.empty()) {
                const auto& named = all(b.target);
                if (named.size() != 1) {
                    problems.push_back(o->path() + ": binding target \"" + b.target + "\" is " +
                                       (named.empty() ? "missing" : "ambiguous"));
                    continue;
                }
                target = typeMatches(*named.front());
            } else {
                // Without a named target, the button's own object comes first, then the whole
                // scene, where exactly one object may match.
                target = typeMatches(*o);
                if (!target) {
                    std::vector<std::shared_ptr<Component>> found;
                    // This counts objects, not components: two of the type on one object are no
                    // ambiguity, and the first is taken.
                    for (Object* any : objects())
                        if (auto c = typeMatches(*any)) found.push_back(c);
                    if (found.size() == 1) target = found.front();
                    else if (found.size() > 1) {
                        problems.push_back(o->path() + ": several " + b.type + " components; name the target object");
                        continue;
                    }
                }
            }
            // Reached when the named target lacks the type, or when no object in the scene has it.
            if (!target) {
                problems.push_back(o->path() + ": no " + b.type + " component to bind " + b.operation + " to");
                continue;
            }
            b.component = target;
        }
    }
    return problems;
}

}  // namespace wr
