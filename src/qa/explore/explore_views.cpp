// The views over a state: what the player can bring on screen without changing it (walls,
// close-ups, panels), each kept once and put back over any state, and which buttons a tap
// reaches in the view on screen.

#include "qa/dump.h"
#include "qa/explore/explorer.h"

namespace wr::exploring {

// Which buttons a tap at their centre reaches, as the engine's hit test decides it, for
// every button at once: shown objects that take taps, the survivors' first, topmost first.
void Explorer::survey() {
    const size_t n = layout_.objects.size();
    shownIn_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Object& o = *layout_.objects[i];
        const int p = parent_[i];
        shownIn_[i] = o.shown() && !o.removed() && (p < 0 ? true : shownIn_[size_t(p)]);
    }
    rects_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!shownIn_[i]) continue;
        const Object& o = *layout_.objects[i];
        const int p = parent_[i];
        rects_[i] = p >= 0 ? o.layoutRectIn(rects_[size_t(p)]) : o.layoutRect();
    }
    hits_.clear();
    auto collect = [&](bool persistent) {
        for (size_t k = n; k-- > 0;) {
            const Object& o = *layout_.objects[k];
            if (!shownIn_[k] || !o.takesTaps() || o.keepsAcrossScenes() != persistent) continue;
            hits_.push_back(Hit{static_cast<int>(k), rects_[k]});
        }
    };
    collect(true);
    collect(false);
}

bool Explorer::reaches(int object) {
    if (!shownIn_[size_t(object)]) return false;
    const Object& target = *layout_.objects[size_t(object)];
    if (!target.takesTaps() || !target.scene()) return false;
    const Scene* scene = target.scene();
    // The pixel the script's tap hits, back in layout units as the hit test reads it.
    const Vec2 pixel = scene->screenCentre(rects_[size_t(object)]);
    for (const Hit& h : hits_) {
        const Object& o = *layout_.objects[size_t(h.object)];
        const auto [lx, ly] = o.scene()->toLayout(pixel);
        if (!h.rect.contains(lx, ly)) continue;
        bool clipped = false;
        for (const Object* p = o.parent(); p && !clipped; p = p->parent()) {
            if (!p->clipsChildren()) continue;
            // A scene's root (the canvas, clipped on a wide screen) is not among the objects.
            const Rect clip = p->parent() ? rects_[size_t(parentIndex(p))] : p->layoutRect();
            if (!clip.contains(lx, ly)) clipped = true;
        }
        if (clipped) continue;
        return h.object == object;
    }
    return false;
}

bool Explorer::tappable(int object) const {
    Object& o = *layout_.objects[size_t(object)];
    if (!o.shownInScene() || !o.takesTaps() || o.removed()) return false;
    const Scene* scene = o.scene();
    if (!scene) return false;
    const Vec2 at = scene->screenCentre(o.layoutRect());
    return engine_.hitTest(at.x, at.y) == &o;
}

void Explorer::restoreState(const State& s) {
    s.snapshot->restore(engine_, layout_);
    ProgressStore& store = *engine_.services().store;
    store.clearAll();
    for (auto [name, value] : s.store) store.writeInt(names_[size_t(name)], value);
    requested_.clear();
}

void Explorer::applyView(int index) {
    const View& v = views_[size_t(index)];
    for (size_t i = 0; i < viewObjects_.size(); ++i) {
        Object& o = *layout_.objects[size_t(viewObjects_[i])];
        Snapshot::putShown(o, v.shown[i] != 0);
        o.rect() = v.rects[i];
    }
    for (size_t i = 0; i < viewComponents_.size(); ++i) viewTypes_[i]->assign(*viewComponents_[i], *v.components[i]);
}

// The state put back (unless the scene still holds it untouched, between two views of
// it), then the view over it.
void Explorer::restoreInView(int state, int view) {
    if (touched_ || restored_ != state) restoreState(states_[size_t(state)]);
    restored_ = state;
    touched_ = false;
    applyView(view);
}

int Explorer::captureView() {
    std::string text;
    for (int i : viewObjects_) {
        const Object& o = *layout_.objects[size_t(i)];
        text += o.shown() ? '1' : '0';
        text += std::to_string(std::lround(o.rect().position.x)) + "," +
                std::to_string(std::lround(o.rect().position.y)) + ";";
    }
    for (size_t c = 0; c < viewComponents_.size(); ++c)
        for (const FieldInfo& f : viewTypes_[c]->fields) {
            std::string value;
            if (f.kind == FieldKind::Int && readField(engine_, *viewComponents_[c], f.name, value)) text += value + ";";
        }
    auto [it, added] = viewIndex_.emplace(hashOf(text), static_cast<int>(views_.size()));
    if (!added) return it->second;
    View& v = views_.emplace_back();
    for (int i : viewObjects_) {
        const Object& o = *layout_.objects[size_t(i)];
        v.shown.push_back(o.shown() ? 1 : 0);
        v.rects.push_back(o.rect());
    }
    viewBytes_ += heapBytes(v.shown) + heapBytes(v.rects);
    for (size_t c = 0; c < viewComponents_.size(); ++c) {
        v.components.push_back(viewTypes_[c]->clone(*viewComponents_[c]));
        viewBytes_ += heapBytes(viewTypes_[c]->size + 16);
    }
    return it->second;
}

}  // namespace wr::exploring
