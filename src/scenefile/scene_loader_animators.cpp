// Animators on the objects of a scene file: parameters, states with their clips, and
// transitions.

#include "engine/component.h"
#include "scenefile/scene_loader_build.h"

namespace wr::scene_file {

namespace {

// Stands in for a list of the wrong type: once the problem is told, the loop over it runs zero
// times.
const toml::array kNoNodes{};

}  // namespace

// A track of [time, ...] keys; READ turns one key into its value, or tells why not.
template <class V, class Read>
bool Build::keys(const SourceFile& file, const toml::table& state, std::string_view key, size_t width,
                 std::vector<Key<V>>& into, const Read& value) {
    // A missing key is an empty track, not a problem. After a false, INTO may still hold the keys
    // before the faulty one; the callers here go on regardless, since a reported problem keeps the
    // scene from being returned.
    const toml::node* n = state.get(key);
    if (!n) return true;
    const toml::array* list = n->as_array();
    const std::string what = "state." + std::string(key);
    if (!list) {
        problem(file, lineOf(*n), what + " must be a list of [time, ...] keys; got " + describe(*n));
        return false;
    }
    float last = 0;
    for (const toml::node& element : *list) {
        const toml::array* k = element.as_array();
        // WIDTH counts the time as well: 2 for [time, sprite], 3 for [time, x, y]. The readers
        // rely on this check when they dereference k.get(1) and k.get(2) without a null test.
        if (!k || k->size() != width) {
            problem(file, lineOf(element), what + " keys hold " + std::to_string(width) + " values each");
            return false;
        }
        auto time = number(*k->get(0));
        if (!time || *time < 0) {
            problem(file, lineOf(element), what + " key times are seconds, 0 or more");
            return false;
        }
        // Both sides are compared as floats, as they are stored. The float nearest 0.1 is about
        // 0.1000000015, so a second key at 0.1 left as a double would seem to run backwards. Equal
        // times are allowed: 0, 0.5, 0.5 passes, while 0.5, 0.2 does not.
        if (static_cast<float>(*time) < last) {
            problem(file, lineOf(element), what + " keys must come in time order");
            return false;
        }
        last = static_cast<float>(*time);
        auto v = value(*k, lineOf(element));
        if (!v) return false;
        into.push_back(Key<V>{last, std::move(*v)});
    }
    return true;
}

// The order matters: parameters and states are read before default, next and the transitions are
// checked, as these name them. O must already have its components and its image, because events
// are looked up on the components and tracks that change the image need one. Faults inside the
// table do not stop the reading; a value that is no table does.
void Build::animator(const SourceFile& file, const toml::node& n, Object& o) {
    const toml::table* t = n.as_table();
    if (!t) {
        problem(file, lineOf(n),
                "animator must be a table, written [object.animator]; got " + std::string(describe(n)));
        return;
    }
    unknownKeys(file, *t, {"default", "parameters", "state", "transition"}, "an animator");
    auto anim = std::make_unique<Animator>();
    parameters(file, *t, *anim);

    // Gathered while the states are read and checked afterwards, so that a state's next may name
    // one further down the list.
    std::vector<Written> nexts, events;
    if (const toml::node* list = t->get("state")) {
        if (!list->is_array())
            problem(file, lineOf(*list),
                    "animator.state must be a list of tables, each written [[object.animator.state]]");
        for (const toml::node& element : list->is_array() ? *list->as_array() : kNoNodes) {
            const toml::table* s = element.as_table();
            if (!s)
                problem(file, lineOf(element), "an animator state must be a table");
            else
                state(file, *s, *anim, nexts, events);
        }
    }
    if (anim->states.empty()) problem(file, lineOf(*t), "an animator needs at least one [[object.animator.state]]");

    // With no states the problem above says enough, so default is then not complained about.
    if (const toml::node* d = t->get("default")) {
        if (d->is_string() && anim->state(d->as_string()->get()))
            anim->defaultState = d->as_string()->get();
        else if (!anim->states.empty())
            problem(file, lineOf(*d), "animator.default must name one of its states");
    } else if (!anim->states.empty()) {
        problem(file, lineOf(*t), "an animator needs default, the state it starts in");
    }
    for (const Written& next : nexts)
        if (!anim->state(next.text)) problem(next, "state.next: no state " + inQuotes(next.text));

    if (const toml::node* list = t->get("transition")) {
        if (!list->is_array())
            problem(file, lineOf(*list),
                    "animator.transition must be a list of tables, each written [[object.animator.transition]]");
        for (const toml::node& element : list->is_array() ? *list->as_array() : kNoNodes) {
            const toml::table* tr = element.as_table();
            if (!tr)
                problem(file, lineOf(element), "a transition must be a table");
            else
                transition(file, *tr, *anim);
        }
    }

    checkEvents(events, o);
    // Offset and scale tracks alone ask for no image.
    bool changesImage = false;
    for (const AnimState& s : anim->states)
        changesImage = changesImage || !s.clip.sprites.empty() || !s.clip.alpha.empty();
    // Without an image of its own the engine would conjure a plain white one to animate.
    if (changesImage && !o.image())
        problem(file, lineOf(*t),
                "the animator changes sprites or alpha, so " + inQuotes(o.name()) + " needs an image");
    o.setAnimator(std::move(anim));
}

void Build::parameters(const SourceFile& file, const toml::table& t, Animator& anim) {
    const toml::node* p = t.get("parameters");
    if (!p) return;
    const toml::table* params = p->as_table();
    if (!params) {
        problem(file, lineOf(*p), "animator.parameters must be a table of names and bools");
        return;
    }
    // A value that is no bool is not stored, so a transition.when that names its parameter is
    // reported as well.
    for (auto&& [key, value] : *params) {
        if (!value.is_boolean())
            problem(file, lineOf(key, value), "animator parameter " + inQuotes(key.str()) + " must be true or false");
        else
            anim.parameters[std::string(key.str())] = value.as_boolean()->get();
    }
}

// Reads one state and appends it even when parts of it were faulty, so that a default, next or
// transition naming it does not raise further problems. The names in next and events are handed
// back with their lines for animator to check.
void Build::state(const SourceFile& file, const toml::table& s, Animator& anim, std::vector<Written>& nexts,
                  std::vector<Written>& events) {
    unknownKeys(file, s, {"name", "duration", "loop", "sprites", "offset", "scale", "alpha", "events", "next"},
                "an animator state");
    AnimState state;
    const toml::node* name = s.get("name");
    // A state without the key is reported at its table's line. It is still appended, so the
    // animator is not also said to have no states.
    if (!name || !name->is_string() || name->as_string()->get().empty()) {
        problem(file, name ? lineOf(*name) : lineOf(s), "an animator state needs a name");
    } else {
        state.name = name->as_string()->get();
        // This state joins anim.states at the end of the function, so the lookup can find earlier
        // states but not this one.
        if (anim.state(state.name))
            problem(file, lineOf(*name), "animator state " + inQuotes(state.name) + " is defined twice");
    }
    if (const toml::node* d = s.get("duration")) {
        auto v = number(*d);
        if (!v || *v <= 0)
            problem(file, lineOf(*d), "state.duration must be a number of seconds above 0");
        else
            state.clip.duration = static_cast<float>(*v);
    }
    if (const toml::node* l = s.get("loop")) {
        if (!l->is_boolean())
            problem(file, lineOf(*l), "state.loop must be true or false");
        else
            state.clip.loop = l->as_boolean()->get();
    }
    // An empty next counts as none given: nothing is set and nothing is checked later.
    if (const toml::node* x = s.get("next")) {
        if (!x->is_string())
            problem(file, lineOf(*x), "state.next must be a state name");
        else if (!x->as_string()->get().empty()) {
            state.next = x->as_string()->get();
            // The record points at FILE, which must stay where it is until the check.
            nexts.push_back(Written{state.next, &file, lineOf(*x)});
        }
    }

    Clip& clip = state.clip;
    keys<std::string>(file, s, "sprites", 2, clip.sprites,
                      [&](const toml::array& k, uint32_t line) -> std::optional<std::string> {
                          const toml::node& v = *k.get(1);
                          if (!v.is_string()) {
                              problem(file, line, "state.sprites keys are [time, sprite name]");
                              return std::nullopt;
                          }
                          if (!resource(file, line, v.as_string()->get(), true, "animator frame")) return std::nullopt;
                          return v.as_string()->get();
                      });
    keys<Vec2>(file, s, "offset", 3, clip.offset, [&](const toml::array& k, uint32_t line) -> std::optional<Vec2> {
        auto x = number(*k.get(1)), y = number(*k.get(2));
        if (!x || !y) {
            problem(file, line, "state.offset keys are [time, x, y]");
            return std::nullopt;
        }
        if (!withinReach(file, *k.get(1), *x, "state.offset") || !withinReach(file, *k.get(2), *y, "state.offset"))
            return std::nullopt;
        return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
    });
    // scale and alpha share one shape of key, [time, number]. The pairs hold pointers so that the
    // keys land in the clip itself. WHAT is a plain copy of the key for the lambda, as structured
    // bindings cannot be captured before C++20.
    for (auto [key, track] : {std::pair{"scale", &clip.scale}, std::pair{"alpha", &clip.alpha}}) {
        const std::string what = key;
        keys<float>(file, s, key, 2, *track, [&](const toml::array& k, uint32_t line) -> std::optional<float> {
            auto v = number(*k.get(1));
            if (!v) {
                problem(file, line, "state." + what + " keys are [time, " + what + "]");
                return std::nullopt;
            }
            if (!withinReach(file, *k.get(1), *v, "state." + what)) return std::nullopt;
            return static_cast<float>(*v);
        });
    }
    // An event is recorded twice: in the clip with its time, and in EVENTS with its line, so that
    // a wrong operation can be reported where it stands.
    std::vector<Key<std::string>> eventKeys;
    keys<std::string>(file, s, "events", 2, eventKeys,
                      [&](const toml::array& k, uint32_t line) -> std::optional<std::string> {
                          const toml::node& v = *k.get(1);
                          if (!v.is_string() || v.as_string()->get().empty()) {
                              problem(file, line, "state.events keys are [time, operation name]");
                              return std::nullopt;
                          }
                          events.push_back(Written{v.as_string()->get(), &file, line});
                          return v.as_string()->get();
                      });
    for (auto& k : eventKeys) clip.events.push_back(AnimEvent{k.time, k.value});
    // clip refers into state, so it must not be used after this move.
    anim.states.push_back(std::move(state));
}

void Build::transition(const SourceFile& file, const toml::table& t, Animator& anim) {
    unknownKeys(file, t, {"from", "to", "when"}, "a transition");
    Transition transition;
    // The three keys are checked one by one, so a transition lacking both from and to gets two
    // problems; a fault in any of them leaves the transition out.
    bool ok = true;
    for (auto [key, into] :
         {std::pair{"from", &transition.from}, std::pair{"to", &transition.to}, std::pair{"when", &transition.when}}) {
        const toml::node* v = t.get(key);
        if (!v || !v->is_string()) {
            problem(file, v ? lineOf(*v) : lineOf(t), std::string("a transition needs ") + key + ", a string");
            ok = false;
            continue;
        }
        *into = v->as_string()->get();
        const std::string k = key;
        // when must be a declared parameter and to an existing state. "*" passes as from without a
        // state of that name, but as to it is looked up like any other. So from "*", to "hit",
        // when "hurt" needs the state hit and the parameter hurt.
        if (k == "when" && !anim.parameters.count(*into)) {
            problem(file, lineOf(*v), "transition.when: no parameter " + inQuotes(*into) + " in animator.parameters");
            ok = false;
        } else if (k != "when" && !(k == "from" && *into == "*") && !anim.state(*into)) {
            problem(file, lineOf(*v), "transition." + k + ": no state " + inQuotes(*into));
            ok = false;
        }
    }
    if (ok) anim.transitions.push_back(std::move(transition));
}

// Events run an operation of a component on the animated object itself, with no argument.
void Build::checkEvents(const std::vector<Written>& events, const Object& o) {
    for (const Written& event : events) {
        const OperationInfo* found = nullptr;
        // The first component whose type has the operation decides, and later ones are not tried.
        // Components whose type is not in the registry are passed over.
        for (const auto& c : o.components()) {
            const ComponentType* type = registry_.find(c->typeName());
            if (type && (found = type->operation(event.text))) break;
        }
        if (!found)
            problem(event, "animation event " + inQuotes(event.text) + ": no component on " + inQuotes(o.name()) +
                               " has that operation");
        else if (found->arg != ArgKind::None)
            problem(event, "animation event " + inQuotes(event.text) + " calls an operation that takes " +
                               toString(found->arg) + "; events pass none");
    }
}

}  // namespace wr::scene_file
