// Components on the objects of a scene file, their fields, and the names of objects that
// fields and parents give, resolved once the whole tree stands.

#include <algorithm>
#include <limits>

#include "engine/component.h"
#include "engine/object_path.h"
#include "scenefile/scene_loader_build.h"

namespace wr::scene_file {

// --- Names of objects -------------------------------------------------------------------------

bool Build::wellFormed(const Written& ref, std::string_view role) {
    // The problem is told here, so a caller has only to give up on false.
    const bool ok = wellFormedObjectPath(ref.text);
    if (!ok) problem(ref, std::string(role) + ": " + inQuotes(ref.text) + " is not an object name or path");
    return ok;
}

// The first few of them: a name that thousands of objects share needs no line of thousands.
std::string Build::paths(const std::vector<Object*>& objects) {
    // With 12 objects the text holds ten paths and then "and 2 more".
    constexpr size_t kShown = 10;
    std::vector<std::string> out;
    for (size_t i = 0; i < objects.size() && i < kShown; ++i) out.push_back(objects[i]->path());
    if (objects.size() > kShown) out.push_back("and " + std::to_string(objects.size() - kShown) + " more");
    return join(out, ", ");
}

// One object by REF, or null with the problem told (a missing one not told while
// some file could not be read: it may well be in there).
Object* Build::one(const Written& ref, std::string_view role) {
    if (!wellFormed(ref, role)) return nullptr;
    // A plain name is read straight from the scene's index, however many objects take it.
    std::vector<Object*> matched;
    const bool plain = ref.text.find('/') == std::string::npos;
    if (!plain) matched = objectsAt(*scene_, ref.text);
    // found refers to matched when REF is a path, which is why matched is declared at the level of
    // the function: it has to live as long as found is used.
    const std::vector<Object*>& found = plain ? scene_->all(ref.text) : matched;
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        if (!incomplete_) problem(ref, std::string(role) + ": no object " + inQuotes(ref.text));
    } else {
        // Told even when incomplete_ is set: an unread file could add more matches but not take
        // these away.
        problem(ref, std::string(role) + ": " + inQuotes(ref.text) + " names " + std::to_string(found.size()) +
                         " objects (" + paths(found) + "); write a path with its parent's name");
    }
    return nullptr;
}

// Reads the list entry by entry; a bad entry is told and skipped, and the rest are still built.
// Plain values go into the component at once, while names of objects are queued in fields_ and
// byName_, since the object meant may come later in the files.
void Build::components(const SourceFile& file, const toml::node& n, Object& o) {
    const toml::array* list = n.as_array();
    if (!list) {
        problem(
            file, lineOf(n),
            "component must be a list of tables, each written [[object.component]]; got " + std::string(describe(n)));
        return;
    }
    for (const toml::node& element : *list) {
        const toml::table* t = element.as_table();
        if (!t) {
            problem(file, lineOf(element), "a component must be a table; got " + std::string(describe(element)));
            continue;
        }
        const toml::node* typeNode = t->get("type");
        if (!typeNode || !typeNode->is_string()) {
            problem(file, typeNode ? lineOf(*typeNode) : lineOf(element), "a component needs type, a string");
            continue;
        }
        const std::string typeName = typeNode->as_string()->get();
        const ComponentType* type = registry_.find(typeName);
        if (!type) {
            problem(file, lineOf(*typeNode), "unknown component type " + inQuotes(typeName));
            continue;
        }
        auto component = type->instantiate();
        // The object must hold the component from here on: the queued records keep a bare pointer
        // to it, used long after this turn of the loop has ended.
        o.addComponent(component);
        std::vector<std::string> given;
        // Kept aside until the loop is over, because bind may come before other keys and the
        // record needs the full list of given fields.
        const toml::node* bind = nullptr;
        for (auto&& [key, value] : *t) {
            if (key.str() == "type") continue;
            if (key.str() == "bind") {
                bind = &value;
                continue;
            }
            // Noted before the value is checked, so a field with a bad value still counts as
            // given. bind = "by-name" then leaves it alone instead of filling it or complaining a
            // second time.
            given.emplace_back(key.str());
            field(file, *component, *type, key, value);
        }
        if (bind) {
            if (bind->is_string() && bind->as_string()->get() == "by-name")
                byName_.push_back(PendingByName{component.get(), type, given, &file, lineOf(*bind)});
            else
                problem(file, lineOf(*bind), "bind must be \"by-name\"");
        }
    }
}

// Sets one field from its written value, or tells one problem and leaves the component's own value
// in place. Fields that refer to objects are not set here but queued for resolveField.
void Build::field(const SourceFile& file, Component& component, const ComponentType& type, const toml::key& key,
                  const toml::node& value) {
    const uint32_t line = lineOf(key, value);
    const std::string name = type.name + "." + std::string(key.str());
    const FieldInfo* info = type.field(key.str());
    if (!info) {
        problem(file, line, type.name + " has no field " + inQuotes(key.str()));
        return;
    }
    if (!info->bindable) {
        problem(file, line, name + " is working state of the component; scene data does not set it");
        return;
    }
    // Takes the node at fault rather than the whole value, so that in a list the problem points at
    // the line of the bad element.
    auto wrongKind = [&](const toml::node& got) {
        problem(file, lineOf(got), name + " holds " + withArticle(toString(info->kind)) + "; got " + describe(got));
    };
    // All or nothing: the first element that is no string is told and the whole list is dropped.
    // An empty list is a valid result, distinct from nullopt, and empties the field.
    auto strings = [&]() -> std::optional<std::vector<Written>> {
        const toml::array* list = value.as_array();
        if (!list) {
            wrongKind(value);
            return std::nullopt;
        }
        std::vector<Written> out;
        for (const toml::node& element : *list) {
            if (!element.is_string()) {
                wrongKind(element);
                return std::nullopt;
            }
            out.push_back(Written{element.as_string()->get(), &file, lineOf(element)});
        }
        return out;
    };
    switch (info->kind) {
        case FieldKind::Object:
        case FieldKind::Text:
        case FieldKind::Image:
            if (!value.is_string()) return wrongKind(value);
            // A single name is stored as a list of one, so resolveField treats it and an object
            // list alike.
            fields_.push_back(PendingField{&component, &type, info, {Written{value.as_string()->get(), &file, line}}});
            return;
        case FieldKind::ObjectList:
            if (auto names = strings()) fields_.push_back(PendingField{&component, &type, info, std::move(*names)});
            return;
        case FieldKind::StringList:
            if (auto items = strings()) {
                auto& list = info->in<std::vector<std::string>>(component);
                // The written list replaces whatever the component was instantiated with; it does
                // not add to it.
                list.clear();
                for (auto& w : *items) list.push_back(w.text);
            }
            return;
        case FieldKind::Sprite:
        case FieldKind::Sound: {
            if (!value.is_string()) return wrongKind(value);
            const std::string resourceName = value.as_string()->get();
            // Sprites and sounds share this case; the flag picks both the kind of resource looked
            // up and the type stored.
            const bool sprite = info->kind == FieldKind::Sprite;
            // An empty name is the scene data saying "none".
            if (!resourceName.empty() && !resource(file, line, resourceName, sprite, name)) return;
            if (sprite)
                info->in<Sprite>(component) = Sprite{resourceName};
            else
                info->in<SoundClip>(component) = SoundClip{resourceName};
            return;
        }
        case FieldKind::String:
            if (!value.is_string()) return wrongKind(value);
            // Text meant for the player goes through playerText and may be stored in another
            // language; other strings are stored as written.
            info->in<std::string>(component) = info->playerText
                                                   ? playerText(file, line, info->name, value.as_string()->get())
                                                   : value.as_string()->get();
            return;
        case FieldKind::Int: {
            const auto* i = value.as_integer();
            if (!i) return wrongKind(value);
            // Compared in TOML's 64 bits, before the cast: 2147483648 is told as a problem, where
            // casting first could have turned it into a negative number.
            if (i->get() < std::numeric_limits<int32_t>::min() || i->get() > std::numeric_limits<int32_t>::max()) {
                problem(file, line, name + " is a 32-bit integer; " + std::to_string(i->get()) + " does not fit");
                return;
            }
            info->in<int32_t>(component) = static_cast<int32_t>(i->get());
            return;
        }
        case FieldKind::Float: {
            auto v = number(value);
            if (!v) return wrongKind(value);
            // withinReach tells the problem itself, so there is nothing to add here. It looks at
            // the double, before the value is narrowed to float.
            if (!withinReach(file, value, *v, name)) return;
            info->in<float>(component) = static_cast<float>(*v);
            return;
        }
        case FieldKind::Bool:
            if (!value.is_boolean()) return wrongKind(value);
            info->in<bool>(component) = value.as_boolean()->get();
            return;
        case FieldKind::Vec2:
            if (auto v = vec2(file, value, name)) info->in<Vec2>(component) = *v;
            return;
    }
}

// Sets an object field, or tells why the object does not fit it.
bool Build::assign(const PendingField& p, Object& o, const Written& at) {
    Component& c = *p.component;
    const std::string name = p.type->name + "." + p.field->name;
    switch (p.field->kind) {
        case FieldKind::Text:
            // Checked before the reference is made, so a field for texts is not left pointing at
            // an object without one.
            if (!o.text()) {
                problem(at, name + " needs an object with a text; " + inQuotes(o.path()) + " has none");
                return false;
            }
            p.field->in<TextRef>(c) = TextRef(o.shared_from_this());
            return true;
        case FieldKind::Image:
            if (!o.image()) {
                problem(at, name + " needs an object with an image; " + inQuotes(o.path()) + " has none");
                return false;
            }
            p.field->in<ImageRef>(c) = ImageRef(o.shared_from_this());
            return true;
        // Adds one object per call, which is why resolveField empties the list first.
        case FieldKind::ObjectList: p.field->in<std::vector<ObjectRef>>(c).push_back(o.shared_from_this()); return true;
        // Reached by plain Object fields: besides the kinds above, field and resolveByName hand
        // over no other.
        default: p.field->in<ObjectRef>(c) = ObjectRef(o.shared_from_this()); return true;
    }
}

void Build::resolveField(const PendingField& p) {
    // Drops what the component was instantiated with. It happens even when no names were written,
    // so an empty list in the file gives an empty field.
    if (p.field->kind == FieldKind::ObjectList) p.field->in<std::vector<ObjectRef>>(*p.component).clear();
    // Names are taken in written order and one that fails is left out: with ["a", "b"] and no
    // object b, the list holds a alone and b is told. A name written twice is added twice.
    for (const Written& w : p.names)
        if (Object* o = one(w, p.type->name + "." + p.field->name)) assign(p, *o, w);
}

// Fills the fields the scene file left out with the objects that bear the fields' own names: an
// unset field called title takes the one object named title. Several such objects are told as a
// problem, not chosen between. Names not found are gathered for a single problem, which is held
// back while incomplete_ is set.
void Build::resolveByName(const PendingByName& p) {
    std::vector<std::string> missing;
    for (const FieldInfo& f : p.type->fields) {
        if (!f.bindable) continue;
        // Object lists are left out: a field's name can stand for one object, not for several.
        if (f.kind != FieldKind::Object && f.kind != FieldKind::Text && f.kind != FieldKind::Image) continue;
        if (std::find(p.given.begin(), p.given.end(), f.name) != p.given.end()) continue;
        // The field's name is not written in the file, so problems about it point at the line of
        // bind.
        const Written at{f.name, p.file, p.line};
        const auto& named = scene_->all(f.name);
        // The record is made just for this call; its names stay empty because assign gets the
        // object directly and does not read them.
        if (named.size() == 1)
            assign(PendingField{p.component, p.type, &f, {}}, *named.front(), at);
        else if (named.empty())
            missing.push_back(f.name);
        else
            problem(at, "bind = \"by-name\": " + p.type->name + "." + f.name + " finds " +
                            std::to_string(named.size()) + " objects named " + inQuotes(f.name) + " (" + paths(named) +
                            "); set it with a path");
    }
    // One line for them all: a close-up not yet written leaves dozens of names open.
    if (missing.size() == 1 && !incomplete_)
        problem(*p.file, p.line,
                "bind = \"by-name\": " + p.type->name + "." + missing.front() + " finds no object named " +
                    inQuotes(missing.front()));
    else if (!missing.empty() && !incomplete_)
        problem(*p.file, p.line,
                "bind = \"by-name\": " + std::to_string(missing.size()) + " fields of " + p.type->name +
                    " find no object of their name: " + join(missing, ", "));
}

}  // namespace wr::scene_file
