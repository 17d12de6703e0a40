#include "engine/snapshot.h"

#include <algorithm>

#include "engine/engine.h"

namespace wr {

SnapshotLayout SnapshotLayout::of(Engine& engine) {
    SnapshotLayout layout;
    auto add = [&](Scene& scene) {
        for (Object* o : scene.objects()) {
            layout.objects.push_back(o->shared_from_this());
            for (auto& c : o->components()) {
                const ComponentType* type = engine.registry().find(c->typeName());
                if (type && type->assign && type->clone) {
                    layout.components.push_back(c);
                    layout.types.push_back(type);
                } else
                    layout.uncopyable.push_back(c->typeName());
            }
        }
    };
    if (engine.scene()) add(*engine.scene());
    add(engine.persistentScene());
    return layout;
}

int SnapshotLayout::indexOf(const Object* object) const {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == object) return static_cast<int>(i);
    return -1;
}

bool Snapshot::take(Engine& engine, const SnapshotLayout& layout, Snapshot& s, std::string& why) {
    if (!engine.routines_.empty()) {
        why = "a routine is running";
        return false;
    }
    if (!engine.removals_.empty()) {
        why = "an object is waiting to be removed";
        return false;
    }
    s.objects_.resize(layout.objects.size());
    for (size_t i = 0; i < layout.objects.size(); ++i) {
        const Object& o = *layout.objects[i];
        ObjectState& st = s.objects_[i];
        st.shown = o.shown_;
        st.rect = o.rect_;
        st.text = o.text_;
        st.image = o.image_;
        st.animOffset = o.animOffset_;
        st.animScale = o.animScale_;
        st.animator.reset();
        if (const Animator* a = o.animator_.get())
            st.animator = Playhead{a->values_, a->current_, a->time_, a->ended_, a->started_, a->wasShown};
    }
    s.copies_.resize(layout.components.size());
    for (size_t i = 0; i < layout.components.size(); ++i) {
        const Component& c = *layout.components[i];
        const ComponentType* type = layout.types[i];
        if (s.copies_[i])
            type->assign(*s.copies_[i], c);
        else
            s.copies_[i] = type->clone(c);
    }
    s.delayed_.clear();
    for (const Engine::Delayed& d : engine.delayed_) {
        auto live = d.component.lock();
        int index = -1;
        for (size_t i = 0; live && i < layout.components.size(); ++i)
            if (layout.components[i] == live) index = static_cast<int>(i);
        s.delayed_.push_back(DelayedCall{index, d.component, d.op, d.due, d.order});
    }
    s.selected_ = layout.indexOf(engine.selected_.get());
    s.time_ = engine.time_;
    s.frameTime_ = engine.frameTime_;
    s.frames_ = engine.frames_;
    s.delayedOrder_ = engine.delayedOrder_;
    s.pendingLoad_ = engine.pendingLoad_;
    return true;
}

void Snapshot::restore(Engine& engine, const SnapshotLayout& layout) const {
    for (size_t i = 0; i < layout.objects.size() && i < objects_.size(); ++i) {
        Object& o = *layout.objects[i];
        const ObjectState& st = objects_[i];
        o.shown_ = st.shown;
        o.rect_ = st.rect;
        o.text_ = st.text;
        o.image_ = st.image;
        o.animOffset_ = st.animOffset;
        o.animScale_ = st.animScale;
        if (Animator* a = o.animator_.get(); a && st.animator) {
            a->values_ = st.animator->values;
            a->current_ = st.animator->current;
            a->time_ = st.animator->time;
            a->ended_ = st.animator->ended;
            a->started_ = st.animator->started;
            a->wasShown = st.animator->wasShown;
        }
    }
    for (size_t i = 0; i < layout.components.size() && i < copies_.size(); ++i) {
        layout.types[i]->assign(*layout.components[i], *copies_[i]);
    }
    engine.delayed_.clear();
    for (const DelayedCall& d : delayed_) {
        std::weak_ptr<Component> target = d.component >= 0 ? layout.components[size_t(d.component)] : d.live;
        engine.delayed_.push_back(Engine::Delayed{target, d.op, d.due, d.order});
    }
    engine.selected_ = selected_ >= 0 ? ObjectRef(layout.objects[size_t(selected_)]) : ObjectRef{};
    engine.time_ = time_;
    engine.frameTime_ = frameTime_;
    engine.frames_ = frames_;
    engine.delayedOrder_ = delayedOrder_;
    engine.pendingLoad_ = pendingLoad_;
    engine.taps_.clear();
    engine.redraw_ = true;
    if (engine.scene_) engine.scene_->markDirty();
}

}  // namespace wr
