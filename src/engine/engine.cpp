/*
 * Steps the game on a clock the host advances: each frame handles input, runs component hooks,
 * delayed calls, routines and animations, then detaches removed objects and last swaps in a
 * requested scene. The current scene may be absent, while the scene of survivors exists from
 * construction on, so lookups and hooks cover the first if present and then the second. Delayed
 * calls and routines refer to their components weakly and so never keep them alive. Removals and
 * requested loads are put off to the end of the frame, because hooks run from lists of raw
 * component pointers.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/object_path.h"

namespace wr {

namespace {
// A start hook may show objects whose components must then be created and started in
// the same frame, and theirs may show more: each round takes one such step. The game's
// scenes need two or three; the bound stops a pair of hooks that show each other forever
// from hanging the frame (what is left waits for the next frame).
constexpr int kMaxLifecycleRounds = 16;

// Copies the pointers, so a hook may change the tree while a caller walks the list. Objects given
// to remove() stay alive until flushRemovals(), which keeps their entries usable meanwhile.
void collectComponents(const Scene& scene, std::vector<Component*>& out) {
    const auto& all = scene.components();
    out.insert(out.end(), all.begin(), all.end());
}

}  // namespace

Engine::Engine(const Registry& registry, Services services)
    : registry_(registry), services_(services), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    adopt(*persistent_);
}

Engine::~Engine() {
    // Components may refer to services in their destructors; drop them first.
    routines_.clear();
    delayed_.clear();
    scene_.reset();
    persistent_.reset();
}

// Must come before any hook of the scene's components runs, since they reach the engine and its
// services through the pointers set here.
void Engine::adopt(Scene& scene) {
    scene.engine_ = this;
    scene.services_ = &services_;
    for (Object* o : scene.objects())
        for (auto& c : o->components()) c->engine_ = this;
    scene.setScreen(screen_.width, screen_.height, frame_);
}

const std::string& Engine::sceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

// A second request in the same frame replaces the first.
void Engine::loadScene(const std::string& name) { pendingLoad_ = name; }

bool Engine::loadSceneNow(const std::string& name, std::vector<std::string>& errors) {
    if (!factory_) {
        errors.push_back("no scene factory to build \"" + name + "\"");
        return false;
    }
    // The new scene is built before the old one is touched, so a failed build leaves the current
    // scene running.
    auto built = factory_(name, errors);
    if (!built) return false;
    setScene(std::move(built));
    return true;
}

void Engine::setScene(std::unique_ptr<Scene> scene) {
    // Pending delayed calls and routines die with their components, and only with them:
    // those of objects kept across scenes go on. A routine goes before its component,
    // whose members its frame may still refer to.
    if (scene_) {
        std::vector<Component*> leaving;
        collectComponents(*scene_, leaving);
        std::erase_if(routines_, [&](const Running& r) {
            const auto c = r.component.lock();
            return !c || std::find(leaving.begin(), leaving.end(), c.get()) != leaving.end();
        });
    }
    // The old scene must be gone before the next line: a delayed call's component reads as expired
    // only once it has been destroyed.
    scene_.reset();
    std::erase_if(delayed_, [](const Delayed& d) { return d.component.expired(); });
    selected_ = {};
    forgetPointers();  // a finger held through a scene change presses nothing in the new one
    scene_ = std::move(scene);
    // A null scene is accepted and leaves just the objects that survive scene loads.
    if (!scene_) return;
    adopt(*scene_);
    redraw_ = true;
    // Objects shown at load are created at load.
    std::vector<Component*> all;
    collectComponents(*scene_, all);
    for (Component* c : all) {
        // Visibility is read when each component's turn comes, so one shown by an earlier created
        // hook is still caught here if it comes later in the list. Others wait for runLifecycle().
        if (!c->created_ && c->object().shownInScene()) {
            c->created_ = true;
            c->created();
        }
    }
}

// The current scene wins over a survivor at the same path.
Object* Engine::findShown(std::string_view path) const {
    if (scene_)
        if (Object* o = firstShownAt(*scene_, path)) return o;
    return firstShownAt(*persistent_, path);
}

std::vector<Object*> Engine::findAll(std::string_view path) const {
    std::vector<Object*> out;
    if (scene_) out = objectsAt(*scene_, path);
    const auto kept = objectsAt(*persistent_, path);
    out.insert(out.end(), kept.begin(), kept.end());
    return out;
}

std::vector<Component*> Engine::components() const {
    std::vector<Component*> out;
    if (scene_) collectComponents(*scene_, out);
    collectComponents(*persistent_, out);
    return out;
}

Rect portraitFrame(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    const auto widest = static_cast<int>(static_cast<float>(height) * kWidestGameAspect);
    if (width <= widest) return Rect{0, 0, float(width), float(height)};
    // A 1920 x 1080 screen gives a widest frame of 1080 * 0.75 = 810 pixels, placed at x = (1920 -
    // 810) / 2 = 555. When the remainder is odd, the extra pixel goes to the right.
    return Rect{float((width - widest) / 2), 0, float(widest), float(height)};
}

// The parts of the safe area beside the frame lie outside the game (a landscape notch
// usually does); the rest is moved into the frame's own pixels.
void Engine::setScreen(const ScreenInfo& screen) {
    screen_ = screen;
    frame_ = portraitFrame(screen.width, screen.height);
    game_.width = static_cast<int>(frame_.w);
    game_.height = static_cast<int>(frame_.h);
    const Rect& safe = screen.safeArea;
    const float left = std::clamp(safe.x, frame_.x, frame_.x + frame_.w);
    // Clamping from left upwards keeps the width from going negative. With the frame at 555 to
    // 1365, a safe area from 0 to 300 gives left = right = 555 and a width of 0, while one from
    // 100 to 1820 gives the frame's full 810.
    const float right = std::clamp(safe.x + safe.w, left, frame_.x + frame_.w);
    game_.safeArea = Rect{left - frame_.x, safe.y, right - left, safe.h};
    if (scene_) scene_->setScreen(screen.width, screen.height, frame_);
    persistent_->setScreen(screen.width, screen.height, frame_);
    redraw_ = true;
}

// --- The frame ----------------------------------------------------------------------

void Engine::frame(double dt) {
    if (inBackground()) return;
    ++frames_;
    frameTime_ = static_cast<float>(dt);
    // The clock moves before anything runs, so a call delayed by zero seconds from an update hook
    // is due in this same frame.
    time_ += dt;

    // Input comes before runLifecycle(), so an object shown by a tap is created, started and
    // updated without waiting a frame.
    runTaps();
    runSwipes();
    runKeys();
    runLongPress();

    if (services_.mainThread) services_.mainThread->drain();
    runLifecycle();
    // The started_ test skips objects that another update has just shown: their start hook has to
    // run first, in the next frame's runLifecycle().
    for (Component* c : components())
        if (c->started_ && c->object().shownInScene()) c->update(frameTime_);
    runDelayed();
    runRoutines();
    runAnimators();
    // Removals come after the last step that walks components, and before a load, so that removed
    // objects are detached from the scene they belong to.
    flushRemovals();

    if (pendingLoad_) {
        // The request is copied and cleared before loading, so one made by a created hook of the
        // new scene is not wiped and is served in the next frame.
        const std::string name = *pendingLoad_;
        pendingLoad_.reset();
        loadErrors_.clear();
        if (!loadSceneNow(name, loadErrors_)) {
            for (auto& e : loadErrors_) services_.log->error(e);
        }
    }
}

// Each round runs the created hooks and then the start hooks of whatever is shown by then. It ends
// with the first round that finds nothing to do, so a settled scene costs one pass.
void Engine::runLifecycle() {
    for (int round = 0; round < kMaxLifecycleRounds; ++round) {
        bool any = false;
        for (Component* c : components()) {
            if (!c->created_ && c->object().shownInScene()) {
                // Set before the call, so that a hook that leads back here cannot run it twice.
                c->created_ = true;
                c->created();
                any = true;
            }
        }
        // Gathered after the loop above, so every created hook of the round has run before the
        // first start hook.
        std::vector<Component*> toStart;
        for (Component* c : components())
            if (c->created_ && !c->started_ && c->object().shownInScene()) toStart.push_back(c);
        auto orderOf = [this](const Component* c) {
            const ComponentType* t = registry_.find(c->typeName());
            return t ? t->executionOrder : 0;
        };
        // Lower orders start first, and the stable sort keeps tree order among equals: orders 0,
        // -5, 0 run as second, first, third. A type the registry does not know counts as 0.
        std::stable_sort(toStart.begin(), toStart.end(),
                         [&](const Component* a, const Component* b) { return orderOf(a) < orderOf(b); });
        for (Component* c : toStart) {
            // An earlier start hook in this list may have hidden the object; its own start then
            // waits until it is shown again.
            if (c->started_ || !c->object().shownInScene()) continue;
            c->started_ = true;
            c->start();
            any = true;
        }
        if (!any) return;
    }
}

void Engine::runDelayed() {
    std::vector<Delayed> due;
    // Due calls are copied out and erased from delayed_ before any runs, because an operation may
    // call invoke() and grow that list. A call added this way waits for the next frame even with
    // zero seconds, so an operation that keeps invoking itself cannot hang the frame.
    for (auto& d : delayed_)
        if (d.due <= time_ + kDueSlack) due.push_back(d);
    if (due.empty()) return;
    std::erase_if(delayed_, [this](const Delayed& d) { return d.due <= time_ + kDueSlack; });
    // Calls run by due time, and those due at the same moment in the order they were requested.
    std::stable_sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // An earlier call in the batch may have led to this component's end. The lock skips it then,
    // and otherwise keeps it alive during the call.
    for (auto& d : due)
        if (auto c = d.component.lock()) call(*c, d.op, "");
}

void Engine::runRoutines() {
    // The count is fixed here, so a routine added by another one first resumes in the next frame.
    // The loop also checks the current size, in case the list has become shorter meanwhile.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        if (routines_[i].component.expired()) continue;
        routines_[i].routine.resume();
    }
    // Erasing waits until the loop is over, so that indices do not shift under it.
    std::erase_if(routines_, [](const Running& r) { return r.component.expired() || r.routine.done(); });
}

void Engine::runAnimators() {
    auto animate = [this](Scene& scene) {
        const std::vector<Object*> animated = scene.animated();  // an event may change the tree
        for (Object* o : animated) {
            Animator* a = o->animator();
            if (!a) continue;
            const bool shown = o->shownInScene();
            // An animator that comes back on screen starts afresh instead of going on from where
            // it was hidden. While hidden it does not advance.
            if (shown && !a->wasShown) a->reset();
            a->wasShown = shown;
            if (!shown) continue;
            for (const std::string& op : a->advance(*o, frameTime_)) {
                bool handled = false;
                // The first component on the object whose type has the operation takes the event;
                // later ones do not hear it.
                for (auto& c : o->components()) {
                    const ComponentType* t = registry_.find(c->typeName());
                    if (t && t->operation(op)) {
                        call(*c, op, "");
                        handled = true;
                        break;
                    }
                }
                if (!handled) services_.log->error("animation event " + op + " on " + o->path() + ": no component has it");
            }
        }
    };
    if (scene_) animate(*scene_);
    animate(*persistent_);
}

void Engine::flushRemovals() {
    // The list is moved out first, so a removal requested while these objects are torn down lands
    // in a fresh list for the next flush.
    auto removals = std::move(removals_);
    removals_.clear();
    for (auto& o : removals) {
        if (Object* parent = o->parent()) {
            if (parent->scene()) parent->scene()->treeChanged();
            auto& siblings = parent->children_;
            std::erase_if(siblings, [&](const std::shared_ptr<Object>& s) { return s == o; });
        }
        // A handle may keep the object alive after this, and it must not point to a parent that
        // could die before it.
        o->parent_ = nullptr;
    }
    // The objects and their components die here, unless a handle was promoted elsewhere.
}

std::vector<double> Engine::pendingDelayed() const {
    std::vector<double> due;
    // Calls of dead components stay in delayed_ until they fall due or the scene changes, so they
    // are filtered out here. The times come in request order, not sorted.
    for (auto& d : delayed_)
        if (!d.component.expired()) due.push_back(d.due);
    return due;
}

std::vector<Object*> Engine::runningAnimations() const {
    std::vector<Object*> out;
    auto collect = [&](const Scene& scene) {
        for (Object* o : scene.animated())
            if (Animator* a = o->animator(); a && o->shownInScene()) {
                // One that has just come on screen starts its default clip in the next frame.
                const AnimState* first = a->wasShown ? nullptr : a->state(a->defaultState);
                // An animator not yet marked as shown is also judged by its default state: a clip
                // that ends counts already, a looping one does not.
                if (a->changesOnItsOwn() || (first && !first->clip.loop)) out.push_back(o);
            }
    };
    if (scene_) collect(*scene_);
    collect(*persistent_);
    return out;
}

// --- Lifecycle of the app -------------------------------------------------------------

void Engine::goToBackground(Away why) {
    // Only the first reason to leave tells the components. With Player (1) and then FullScreenAd
    // (2), away_ goes from 1 to 3 and background() runs once; foreground() waits until both bits
    // are cleared.
    const bool wasAway = inBackground();
    away_ |= static_cast<unsigned>(why);
    if (wasAway) return;
    // A touch that had not landed yet never reaches a sleeping app, and one still down
    // is cancelled, as a phone cancels the touches of an app that leaves the screen.
    taps_.clear();
    swipes_.clear();
    forgetPointers();
    for (Component* c : components())
        if (c->created_ && c->object().shownInScene()) c->background();
}

void Engine::returnFromBackground(Away why) {
    // A return for a reason that does not hold is ignored, so foreground() never runs without a
    // trip away.
    if (!(away_ & static_cast<unsigned>(why))) return;
    away_ &= ~static_cast<unsigned>(why);
    if (inBackground()) return;
    for (Component* c : components())
        if (c->created_ && c->object().shownInScene()) c->foreground();
}

// --- Delayed calls and routines ---------------------------------------------------------

void Engine::invoke(Component& component, std::string_view op, double seconds) {
    // The name is checked at the request, so a wrong one is logged right away and not when the
    // call falls due.
    const ComponentType* type = registry_.find(component.typeName());
    if (!type || !type->operation(op)) {
        services_.log->error("invoke: " + component.typeName() + " has no operation " + std::string(op));
        return;
    }
    delayed_.push_back(Delayed{component.weak_from_this(), std::string(op), time_ + seconds, delayedOrder_++});
}

void Engine::startRoutine(Component& component, std::string_view op) {
    const ComponentType* type = registry_.find(component.typeName());
    const OperationInfo* info = type ? type->operation(op) : nullptr;
    // A plain operation is refused here as well: it is logged and not run.
    if (!info || !info->routine) {
        services_.log->error("startRoutine: " + component.typeName() + " has no routine " + std::string(op));
        return;
    }
    info->call(component, OpArg{});
}

void Engine::addRoutine(Component& component, Routine routine) {
    // A routine that has already finished has nothing left to resume.
    if (routine.done()) return;
    routines_.push_back(Running{component.weak_from_this(), std::move(routine)});
}

void startRoutineOn(Component& component, Routine routine) { component.engine().addRoutine(component, std::move(routine)); }

// --- Objects ----------------------------------------------------------------------------

void Engine::keepAcrossScenes(Object& object) {
    if (object.scene() == persistent_.get()) return;
    // This reference keeps the object alive between its removal from the old parent's children and
    // its arrival under the new root.
    auto self = object.shared_from_this();
    object.persistent_ = true;
    if (Object* parent = object.parent()) {
        if (object.scene()) object.scene()->unindex(object);
        if (parent->scene()) parent->scene()->treeChanged();
        std::erase_if(parent->children_, [&](const std::shared_ptr<Object>& s) { return s == self; });
    }
    // The object moves with its children but leaves its parents behind, so a path through those
    // parents no longer finds it.
    persistent_->root().addChild(self);
}

void Engine::remove(Object& object) {
    // A second request before the flush would queue the object twice.
    if (object.removed_) return;
    object.removed_ = true;
    object.markDirty();
    if (object.scene()) object.scene()->unindex(object);
    removals_.push_back(object.shared_from_this());
}

bool Engine::needsRedraw() const {
    // redraw_ covers a new scene or screen size; the dirty flags of the two scenes cover changes
    // within them.
    return redraw_ || (scene_ && scene_->dirty()) || persistent_->dirty();
}

void Engine::clearRedraw() {
    // All three go together, since any one left set would ask for another redraw.
    redraw_ = false;
    if (scene_) scene_->clearDirty();
    persistent_->clearDirty();
}

}  // namespace wr
