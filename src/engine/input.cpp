// The engine's input: taps, the pointers with their drags and long presses, keys, and the
// routing of a tap to the topmost object that takes it and on to its button's bindings.

#include <cmath>

#include "base/numbers.h"
#include "engine/engine.h"

namespace wr {

// Only records the point, in screen pixels. The object under it is looked up in runTaps, so the
// scene as it stands then decides what is pressed.
void Engine::queueTap(float px, float py) {
    if (!inBackground()) taps_.emplace_back(px, py);
}

bool Engine::actsOnTap(const Object& object) { return object.button() && !object.button()->bindings.empty(); }

namespace {
// The slop is multiplied by the scene's scale before it is compared with a distance in pixels: at
// scale 2 the pointer must travel twice as many pixels as at scale 1. A distance exactly at the
// limit is still a tap.
bool beyondSlop(Vec2 from, Vec2 to, float pixelsPerUnit) {
    return std::hypot(to.x - from.x, to.y - from.y) > Engine::kTouchSlop * pixelsPerUnit;
}
}  // namespace

void Engine::pointerDown(float px, float py, PointerId id) {
    pointer_ = {px, py};
    if (inBackground()) return;
    // The same pointer down again: its release was lost on the way (a window that lost the
    // mouse, say). It starts over rather than holding every later touch up for ever.
    if (std::erase(down_, id) > 0 && touch_ && touch_->id == id) touch_.reset();
    down_.push_back(id);
    // A second pointer ends the touch for good. A new one starts only on a press with no other
    // pointer down, so lifting one of two fingers does not turn the other into a tap.
    if (down_.size() > 1) {
        touch_.reset();
        return;
    }
    Object* under = hitTest(px, py);
    touch_ = Touch{id, {px, py}, time_, under ? ObjectRef(under->shared_from_this()) : ObjectRef{}};
}

void Engine::pointerMoved(float px, float py, PointerId id) {
    pointer_ = {px, py};
    // The flag is never taken back during a touch: a pointer that strays and returns to its start
    // still ends as a swipe, not a tap.
    if (touch_ && touch_->id == id && beyondSlop(touch_->from, {px, py}, persistent_->scale())) touch_->dragged = true;
}

void Engine::pointerUp(float px, float py, PointerId id) {
    pointer_ = {px, py};
    std::erase(down_, id);
    if (!touch_ || touch_->id != id) return;
    // Copied because the reset on the next line destroys the original; the touch is over whichever
    // way the function returns.
    const Touch touch = *touch_;
    touch_.reset();
    // A touch already reported as a long press gives neither a tap nor a swipe on release.
    if (touch.heard || inBackground()) return;
    // The distance is measured again here, as the release may lie further off than the last
    // reported move.
    if (touch.dragged || beyondSlop(touch.from, {px, py}, persistent_->scale())) {
        swipes_.push_back(Swipe{touch.from, {px, py}, time_ - touch.since});
        return;
    }
    // The tap counts only if it ends on the object it began on. If that object is gone, the handle
    // reads as null and cannot equal a non-null hit.
    if (Object* over = hitTest(px, py); over && over == touch.under.get()) queueTap(px, py);
}

// The last pointer position stays, so cursor() goes on working. A release that arrives later finds
// no touch and queues nothing.
void Engine::forgetPointers() {
    touch_.reset();
    down_.clear();
}

Engine::Cursor Engine::cursor() const {
    if (!pointer_) return Cursor::Arrow;
    const Object* hit = hitTest(pointer_->first, pointer_->second);
    return hit && actsOnTap(*hit) ? Cursor::Hand : Cursor::Arrow;
}

void Engine::runTaps() {
    // The queue is emptied before anything runs, so a tap queued by a binding waits for the next
    // call and cannot disturb this loop.
    auto taps = std::move(taps_);
    taps_.clear();
    // Each tap is tested afresh, since the one before it may have hidden or moved objects. A hit
    // without a button, such as a panel, swallows the tap.
    for (auto [x, y] : taps)
        if (Object* hit = hitTest(x, y); hit && hit->button()) press(*hit);
}

void Engine::queueKey(std::string name) {
    if (!inBackground()) keys_.push_back(std::move(name));
}

void Engine::runKeys() {
    auto keys = std::move(keys_);
    keys_.clear();
    // Checked after the queue has been emptied, so keys that were waiting are dropped in the
    // background rather than kept for later.
    if (inBackground()) return;
    for (const std::string& key : keys) {
        for (Component* c : components()) {
            // The first component to return true takes the key, and those after it do not hear of
            // it. Swipes and long presses, by contrast, go to every started, shown component.
            if (c->started_ && c->object().shownInScene() && c->keyPressed(key)) break;
        }
    }
}

void Engine::runSwipes() {
    auto swipes = std::move(swipes_);
    swipes_.clear();
    for (const Swipe& swipe : swipes)
        for (Component* c : components())
            if (c->started_ && c->object().shownInScene()) c->swiped(swipe);
}

void Engine::runLongPress() {
    if (!touch_ || touch_->heard || touch_->dragged || inBackground() ||
        time_ + kDueSlack < touch_->since + kLongPressSeconds)
        return;
    // Set before the handlers run: it keeps the press from being reported again next time and
    // tells pointerUp to ignore the release.
    touch_->heard = true;
    const Vec2 at = touch_->from;
    for (Component* c : components())
        if (c->started_ && c->object().shownInScene()) c->longPressed(at.x, at.y);
}

// Looks through the persistent scene first, so its objects win over the current scene's. Within a
// scene the list is read from its end, and the first object that qualifies is the answer.
Object* Engine::hitTest(float px, float py) const {
    auto test = [&](const Scene& scene) -> Object* {
        const auto [lx, ly] = scene.toLayout({px, py});
        auto objs = scene.objects();
        for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
            Object* o = *it;
            if (!o->takesTaps() || !o->shownInScene() || !o->layoutRect().contains(lx, ly)) continue;
            bool clipped = false;
            // Every ancestor is checked, not just the parent. An object clipped away at this point
            // is passed over, and the search goes on to what lies beneath.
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

// Returns false, with the reason in why unless that is null, for an unknown operation or a
// malformed integer: "12" is passed as 12, while "abc" is refused before the component is touched.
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
            // An object name that matches nothing is no error: the operation still runs, with
            // arg.object left at its default.
            if (!found.empty()) arg.object = found.front()->shared_from_this();
            break;
        }
    }
    auto keep = component.shared_from_this();  // the call may remove the component's object
    info->call(component, arg);
    return true;
}

}  // namespace wr
