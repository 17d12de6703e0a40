/*
 * Copies a running scene's state out of the engine and later writes it back into the same live
 * objects. A layout comes first and fixes the order of objects and components; take and restore
 * then pair saved data with live ones by position alone, so both need the same layout. Taking
 * stores object state in shareable runs, component fields in clones and the engine's values
 * directly; restoring walks these groups in the same order. Byte counts are gathered during take,
 * which leaves ownBytes little more than a sum.
 */
#include "engine/snapshot.h"

#include <algorithm>

#include "base/heap_bytes.h"
#include "engine/engine.h"

namespace wr {

SnapshotLayout SnapshotLayout::of(Engine& engine) {
    SnapshotLayout layout;
    auto add = [&](Scene& scene) {
        for (Object* o : scene.objects()) {
            // The layout shares ownership, so the objects it lists stay alive as long as it does.
            layout.objects.push_back(o->shared_from_this());
            for (auto& c : o->components()) {
                const ComponentType* type = engine.registry().find(c->typeName());
                // A type needs both functions: clone makes the first copy, assign refreshes it and
                // writes it back. The two lists grow together, so one index serves both.
                // Components left out keep their current fields on a restore.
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
    // Also the answer for null, which is how an empty selection gets saved.
    return -1;
}

namespace {

// What a copy of a component holds on the heap beyond its class: the texts and lists of
// its fields.
size_t fieldBytes(const ComponentType& type, const Component& copy) {
    size_t bytes = 0;
    Component& c = const_cast<Component&>(copy);  // only read: FieldInfo hands out addresses
    for (const FieldInfo& f : type.fields) {
        switch (f.kind) {
            case FieldKind::String: bytes += heapBytes(f.in<std::string>(c)); break;
            case FieldKind::Sprite: bytes += heapBytes(f.in<Sprite>(c).name); break;
            case FieldKind::Sound: bytes += heapBytes(f.in<SoundClip>(c).name); break;
            case FieldKind::StringList: {
                const auto& list = f.in<std::vector<std::string>>(c);
                // The list's own buffer first, then what each text in it holds.
                bytes += heapBytes(list);
                for (const std::string& item : list) bytes += heapBytes(item);
                break;
            }
            case FieldKind::ObjectList:
                bytes += heapBytes(f.in<std::vector<ObjectRef>>(c));
                break;
            default: break;
        }
    }
    return bytes;
}

}  // namespace

// What an object holds, and whether it still holds it: the same members, one after the
// other, in both.
Snapshot::ObjectState Snapshot::stateOf(const Object& o) {
    ObjectState st;
    st.shown = o.shown_;
    st.rect = o.rect_;
    st.text = o.text_;
    st.image = o.image_;
    st.animOffset = o.animOffset_;
    st.animScale = o.animScale_;
    if (const Animator* a = o.animator_.get())
        st.animator = Playhead{a->values_, a->current_, a->time_, a->ended_, a->started_, a->wasShown};
    return st;
}

bool Snapshot::holds(const Object& o, const ObjectState& st) {
    if (st.shown != o.shown_ || !(st.rect == o.rect_) || st.text != o.text_ || st.image != o.image_ ||
        !(st.animOffset == o.animOffset_) || st.animScale != o.animScale_)
        return false;
    const Animator* a = o.animator_.get();
    // Without an animator on either side there is nothing left to compare; one gained or lost
    // since counts as a change.
    if (!a || !st.animator) return !a && !st.animator;
    const Playhead& p = *st.animator;
    return p.values == a->values_ && p.current == a->current_ && p.time == a->time_ && p.ended == a->ended_ &&
           p.started == a->started_ && p.wasShown == a->wasShown;
}

// Both refusals come before the first write to s, so a failed take leaves it as it was. A reused s
// must stem from the same layout, because its old copies are assigned over by position.
bool Snapshot::take(Engine& engine, const SnapshotLayout& layout, Snapshot& s, std::string& why,
                    const Snapshot* like) {
    if (!engine.routines_.empty()) {
        why = "a routine is running";
        return false;
    }
    if (!engine.removals_.empty()) {
        why = "an object is waiting to be removed";
        return false;
    }
    const size_t objects = layout.objects.size();
    // Rounds up: 10 objects at 4 to a run make 3 runs, the last holding objects 8 and 9.
    const size_t runs = (objects + kRun - 1) / kRun;
    if (like == &s || (like && like->runs_.size() != runs)) like = nullptr;
    s.runs_.resize(runs);
    for (size_t r = 0; r < runs; ++r) {
        const size_t first = r * kRun, end = std::min(objects, first + kRun);
        if (like) {
            const std::vector<ObjectState>& was = like->runs_[r]->objects;
            bool same = true;
            // Stops at the first difference; one changed object means the whole run is built anew.
            for (size_t i = first; i < end && same; ++i) same = holds(*layout.objects[i], was[i - first]);
            if (same) {
                // Stored runs are const, so two snapshots can point at the same one.
                s.runs_[r] = like->runs_[r];
                continue;
            }
        }
        auto run = std::make_shared<Run>();
        run->objects.reserve(end - first);
        run->bytes = heapBytes(sizeof(Run) + 16) + heapBytes((end - first) * sizeof(ObjectState));
        for (size_t i = first; i < end; ++i) {
            ObjectState& st = run->objects.emplace_back(stateOf(*layout.objects[i]));
            if (st.text) run->bytes += heapBytes(st.text->value);
            if (st.image) run->bytes += heapBytes(st.image->sprite.name);
            if (st.animator) {
                run->bytes += heapBytes(st.animator->current);
                for (auto& [name, value] : st.animator->values)
                    run->bytes += heapBytes(sizeof(std::pair<const std::string, bool>) + 32) + heapBytes(name);
            }
        }
        s.runs_[r] = std::move(run);
    }
    s.copies_.resize(layout.components.size());
    s.copyBytes_ = 0;
    for (size_t i = 0; i < layout.components.size(); ++i) {
        const Component& c = *layout.components[i];
        const ComponentType* type = layout.types[i];
        // An existing copy is overwritten in place, which spares a new clone when a snapshot is
        // taken again.
        if (s.copies_[i])
            type->assign(*s.copies_[i], c);
        else
            s.copies_[i] = type->clone(c);
        s.copyBytes_ += heapBytes(type->size + 16) + fieldBytes(*type, *s.copies_[i]);
    }
    s.delayed_.clear();
    for (const Engine::Delayed& d : engine.delayed_) {
        auto live = d.component.lock();
        int index = -1;
        // A target that is gone or not covered keeps -1.
        for (size_t i = 0; live && i < layout.components.size(); ++i)
            if (layout.components[i] == live) index = static_cast<int>(i);
        s.delayed_.push_back(DelayedCall{index, d.component, d.op, d.due, d.order});
    }
    // A selected object outside the layout is saved as -1 too, and comes back as no selection.
    s.selected_ = layout.indexOf(engine.selected_.get());
    s.time_ = engine.time_;
    s.frameTime_ = engine.frameTime_;
    s.frames_ = engine.frames_;
    s.delayedOrder_ = engine.delayedOrder_;
    s.pendingLoad_ = engine.pendingLoad_;
    return true;
}

void Snapshot::restore(Engine& engine, const SnapshotLayout& layout) const {
    for (size_t i = 0; i < layout.objects.size() && i / kRun < runs_.size(); ++i) {
        Object& o = *layout.objects[i];
        // Object 9 is found in run 2 at slot 1.
        const ObjectState& st = runs_[i / kRun]->objects[i % kRun];
        o.shown_ = st.shown;
        o.rect_ = st.rect;
        o.text_ = st.text;
        o.image_ = st.image;
        o.animOffset_ = st.animOffset;
        o.animScale_ = st.animScale;
        // Playback is put back only if the object had an animator then and has one now; otherwise
        // the present one is left alone.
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
        // Covered targets are found through the layout; the others go by the weak pointer saved
        // with the call, which may have expired by now.
        std::weak_ptr<Component> target = d.component >= 0 ? layout.components[size_t(d.component)] : d.live;
        engine.delayed_.push_back(Engine::Delayed{target, d.op, d.due, d.order});
    }
    engine.selected_ = selected_ >= 0 ? ObjectRef(layout.objects[size_t(selected_)]) : ObjectRef{};
    engine.time_ = time_;
    engine.frameTime_ = frameTime_;
    engine.frames_ = frames_;
    engine.delayedOrder_ = delayedOrder_;
    engine.pendingLoad_ = pendingLoad_;
    // Taps are not saved, so those still held from before the restore are dropped.
    engine.taps_.clear();
    engine.redraw_ = true;
    if (engine.scene_) engine.scene_->markDirty();
}

size_t Snapshot::ownBytes() const {
    size_t bytes = heapBytes(sizeof(Snapshot)) + heapBytes(runs_) + heapBytes(copies_) + copyBytes_;
    bytes += heapBytes(delayed_);
    for (const DelayedCall& d : delayed_) bytes += heapBytes(d.op);
    // A run held by two snapshots is counted by neither; once one of them is dropped, the other
    // starts to count it. The result can therefore grow without this snapshot changing.
    for (const auto& run : runs_)
        if (run.use_count() == 1) bytes += run->bytes;
    return bytes;
}

}  // namespace wr
