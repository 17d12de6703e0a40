// The engine's input: taps, the pointer and its long press, keys, and the routing of a
// touch to the topmost object that takes it and on to the bindings of its button.

#include <cmath>

#include "base/numbers.h"
#include "engine/engine.h"

namespace wr {

namespace {
// A finger never stays quite still; moving further than this ends a long press.
constexpr float kLongPressSlop = 12;
}  // namespace

void Engine::queueTap(float px, float py) {
    if (!inBackground()) taps_.emplace_back(px, py);
}

bool Engine::actsOnTap(const Object& object) { return object.button() && !object.button()->bindings.empty(); }

void Engine::pointerDown(float px, float py) {
    pointer_ = {px, py};
    if (inBackground()) return;
    press_ = Press{px, py, time_, false};
    queueTap(px, py);
}

void Engine::pointerMoved(float px, float py) {
    pointer_ = {px, py};
    if (press_ && std::hypot(px - press_->x, py - press_->y) > kLongPressSlop) press_.reset();
}

void Engine::pointerUp() { press_.reset(); }

Engine::Cursor Engine::cursor() const {
    if (!pointer_) return Cursor::Arrow;
    const Object* hit = hitTest(pointer_->first, pointer_->second);
    return hit && actsOnTap(*hit) ? Cursor::Hand : Cursor::Arrow;
}

void Engine::runTaps() {
    auto taps = std::move(taps_);
    taps_.clear();
    for (auto [x, y] : taps)
        if (Object* hit = hitTest(x, y); hit && hit->button()) press(*hit);
}

void Engine::queueKey(std::string name) {
    if (!inBackground()) keys_.push_back(std::move(name));
}

void Engine::runKeys() {
    auto keys = std::move(keys_);
    keys_.clear();
    if (inBackground()) return;
    for (const std::string& key : keys) {
        for (Component* c : components()) {
            if (c->started_ && c->object().shownInScene() && c->keyPressed(key)) break;
        }
    }
}

void Engine::runLongPress() {
    if (!press_ || press_->heard || inBackground() || time_ + kDueSlack < press_->since + kLongPressSeconds) return;
    press_->heard = true;
    const float x = press_->x, y = press_->y;
    for (Component* c : components())
        if (c->started_ && c->object().shownInScene()) c->longPressed(x, y);
}

Object* Engine::hitTest(float px, float py) const {
    auto test = [&](const Scene& scene) -> Object* {
        const auto [lx, ly] = scene.toLayout({px, py});
        auto objs = scene.objects();
        for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
            Object* o = *it;
            if (!o->takesTaps() || !o->shownInScene() || !o->layoutRect().contains(lx, ly)) continue;
            bool clipped = false;
            for (Object* p = o->parent(); p; p = p->parent())
                if (p->clipsChildren() && !p->layoutRect().contains(lx, ly)) clipped = true;
            if (!clipped) return o;
        }
        return nullptr;
    };
    if (Object* o = test(*persistent_)) return o;
    return scene_ ? test(*scene_) : nullptr;
}

void Engine::press(Object& button) {
    selected_ = button.shared_from_this();
    if (!button.button()) return;
    const auto bindings = button.button()->bindings;  // a binding may change the button
    for (const Binding& b : bindings) runBinding(button, b);
}

void Engine::runBinding(Object& button, const Binding& binding) {
    auto target = binding.component.lock();
    if (!target) {
        services_.log->error("binding " + binding.type + "." + binding.operation + " on " + button.path() +
                             ": its component is gone");
        return;
    }
    std::string why;
    if (!call(*target, binding.operation, binding.argument, &why)) services_.log->error(why);
}

bool Engine::call(Component& component, std::string_view op, const std::string& argument, std::string* why) {
    const ComponentType* type = registry_.find(component.typeName());
    const OperationInfo* info = type ? type->operation(op) : nullptr;
    if (!info) {
        if (why) *why = component.typeName() + " has no operation " + std::string(op);
        return false;
    }
    OpArg arg;
    switch (info->arg) {
        case ArgKind::None: break;
        case ArgKind::Int:
            if (auto n = parseInteger<int32_t>(argument)) {
                arg.number = *n;
            } else {
                if (why) *why = component.typeName() + "." + std::string(op) + " takes an integer, got \"" + argument + "\"";
                return false;
            }
            break;
        case ArgKind::String: arg.text = argument; break;
        case ArgKind::Object: {
            auto found = findAll(argument);
            if (!found.empty()) arg.object = found.front()->shared_from_this();
            break;
        }
    }
    auto keep = component.shared_from_this();  // the call may remove the component's object
    info->call(component, arg);
    return true;
}

}  // namespace wr
