/*
 * Passes what game code asks of a component on to its engine, and wraps the raw object pointers
 * that come back in handles. Calls that use engine_ unchecked need the component to be adopted by
 * an engine first.
 */
#include "engine/component.h"

#include "engine/engine.h"

namespace wr {

ObjectRef Component::self() const { return object_ ? ObjectRef(object_->shared_from_this()) : ObjectRef{}; }
Services& Component::services() const { return engine_->services(); }
std::string Component::tr(const char* japanese) const {
    // Without an engine there are no services to translate with, so the Japanese text comes back
    // as it is.
    return engine_ ? spoken(engine_->services(), japanese) : std::string(japanese);
}
void Component::invoke(std::string_view op, double seconds) { engine_->invoke(*this, op, seconds); }
void Component::startRoutine(std::string_view op) { engine_->startRoutine(*this, op); }
ObjectRef Component::find(std::string_view name) const {
    Object* o = engine_->findShown(name);
    return o ? ObjectRef(o->shared_from_this()) : ObjectRef{};
}
ObjectRef Component::selectedObject() const { return engine_->selected(); }
void Component::loadScene(const std::string& name) { engine_->loadScene(name); }
void Component::setTargetFrameRate(int framesPerSecond) { engine_->setTargetFrameRate(framesPerSecond); }
ScreenInfo Component::screen() const { return engine_->gameScreen(); }
void Component::keepAcrossScenes() {
    if (object_) engine_->keepAcrossScenes(*object_);
}
void Component::removeObject(const ObjectRef& object) {
    // An expired handle is ignored. The engine detaches the object later, in flushRemovals().
    if (auto o = object.lock()) engine_->remove(*o);
}

}  // namespace wr
