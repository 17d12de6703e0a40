/*
 * Writes a running game out as one JSON object, built by plain string appends. dumpState goes
 * through the objects of the current and the persistent scene, then the components, then the
 * services, and calls appendObject and readField for the parts. Services may be absent, in which
 * case their lists come out empty. Since commas are placed by hand, whatever adds a member has to
 * keep the first-item flags right.
 */
#include "qa/dump.h"

#include <map>

#include "base/json.h"
#include "engine/engine.h"

namespace wr {

namespace {

void appendVec(std::string& out, float x, float y) { out += "[" + json::number(x) + "," + json::number(y) + "]"; }

// The name, path and shown flags are written for every object; sprite, text, screenRect and
// bindings appear just when the object has that part, so a reader has to allow for missing
// members.
void appendObject(std::string& out, const Object& o) {
    out += "{\"name\":" + json::quote(o.name());
    out += ",\"path\":" + json::quote(o.path());
    out += std::string(",\"shown\":") + (o.shown() ? "true" : "false");
    out += std::string(",\"shownInScene\":") + (o.shownInScene() ? "true" : "false");
    if (o.image()) {
        // An image without a sprite gives a bare null, which a reader can tell from a sprite whose
        // name is the text "null".
        out += ",\"sprite\":" + (o.image()->sprite.empty() ? std::string("null") : json::quote(o.image()->sprite.name));
        out += ",\"alpha\":" + json::number(o.image()->tint.a);
    }
    if (o.text()) out += ",\"text\":" + json::quote(o.text()->value);
    const Vec3 p = o.layoutPosition();
    out += ",\"position\":";
    appendVec(out, p.x, p.y);
    const Vec3 w = o.worldPosition();
    out += ",\"world\":";
    appendVec(out, w.x, w.y);
    out += ",\"anchorMin\":";
    appendVec(out, o.rect().anchorMin.x, o.rect().anchorMin.y);
    out += ",\"anchorMax\":";
    appendVec(out, o.rect().anchorMax.x, o.rect().anchorMax.y);
    // Where it lies on screen, in pixels from the top-left, as a tap there would find it.
    if (const Scene* scene = o.scene()) {
        // Layout y grows upwards, so the top edge is y + h: a rect at y 100 with height 40 has its
        // top at 140, and that corner is the one turned into pixels. Width and height need only
        // the scale.
        const Rect r = o.layoutRect();
        const Vec2 topLeft = scene->toScreen({r.x, r.y + r.h});
        out += ",\"screenRect\":[" + json::number(topLeft.x) + "," + json::number(topLeft.y) + "," +
               json::number(r.w * scene->scale()) + "," + json::number(r.h * scene->scale()) + "]";
    }
    if (o.button()) {
        out += ",\"bindings\":[";
        bool first = true;
        for (auto& b : o.button()->bindings) {
            if (!first) out += ',';
            first = false;
            out += "{\"type\":" + json::quote(b.type) + ",\"operation\":" + json::quote(b.operation) +
                   ",\"argument\":" + json::quote(b.argument) + "}";
        }
        out += "]";
    }
    out += "}";
}

}  // namespace

// Looks the field up in the registry by the component's type name. On false, VALUE is left as it
// was.
bool readField(const Engine& engine, Component& component, const std::string& field, std::string& value) {
    const ComponentType* type = engine.registry().find(component.typeName());
    const FieldInfo* info = type ? type->field(field) : nullptr;
    if (!info) return false;
    switch (info->kind) {
        case FieldKind::Int: value = std::to_string(info->in<int32_t>(component)); return true;
        case FieldKind::Float: value = json::number(info->in<float>(component)); return true;
        case FieldKind::Bool: value = info->in<bool>(component) ? "true" : "false"; return true;
        case FieldKind::String: value = info->in<std::string>(component); return true;
        default: return false;
    }
}

std::string dumpState(const Engine& engine) {
    std::string out = "{\"scene\":" + json::quote(engine.sceneName());
    out += ",\"frame\":" + std::to_string(engine.frameCount());
    out += ",\"time\":" + json::number(engine.time());

    out += ",\"objects\":[";
    bool first = true;
    // Without a current scene the list starts empty, and the persistent scene's objects still
    // follow.
    auto objects = engine.scene() ? engine.scene()->objects() : std::vector<Object*>{};
    auto kept = const_cast<Engine&>(engine).persistentScene().objects();
    objects.insert(objects.end(), kept.begin(), kept.end());
    for (Object* o : objects) {
        if (!first) out += ',';
        first = false;
        appendObject(out, *o);
    }
    out += "]";

    out += ",\"components\":[";
    first = true;
    for (Component* c : engine.components()) {
        if (!first) out += ',';
        first = false;
        out += "{\"type\":" + json::quote(c->typeName()) + ",\"object\":" + json::quote(c->object().path()) +
               ",\"fields\":{";
        bool firstField = true;
        if (const ComponentType* type = engine.registry().find(c->typeName())) {
            for (auto& f : type->fields) {
                std::string value;
                // A field of another kind is skipped before its comma is written, so no gap is
                // left in the list.
                if (!readField(engine, *c, f.name, value)) continue;
                if (!firstField) out += ',';
                firstField = false;
                out += json::quote(f.name) + ":";
                // Numbers and booleans are JSON as readField gives them, so only strings are
                // quoted: 3 stays 3, but a string 3 becomes "3".
                out += f.kind == FieldKind::String ? json::quote(value) : value;
            }
        }
        out += "}}";
    }
    out += "]";

    auto& services = const_cast<Engine&>(engine).services();
    out += ",\"store\":{";
    first = true;
    if (services.store) {
        for (auto& [key, value] : services.store->all()) {
            if (!first) out += ',';
            first = false;
            out += json::quote(key) + ":" + std::to_string(value);
        }
    }
    out += "}";
    // Starts with a comma, so it can only be used after another member.
    auto list = [&](const char* name, const std::vector<std::string>& items) {
        out += std::string(",\"") + name + "\":[";
        bool firstItem = true;
        for (auto& item : items) {
            if (!firstItem) out += ',';
            firstItem = false;
            out += json::quote(item);
        }
        out += "]";
    };
    list("log", services.log ? services.log->lines() : std::vector<std::string>{});
    // The bounded log lets its oldest lines go: a tool that follows the log from dump to
    // dump keeps its place as log_dropped + the index in "log", a count the dropping does not move.
    out += ",\"log_dropped\":" + std::to_string(services.log ? services.log->droppedLines() : 0);
    list("events", services.analytics ? services.analytics->sent() : std::vector<std::string>{});
    list("urls", services.system ? services.system->openedUrls() : std::vector<std::string>{});
    out += "}";
    return out;
}

}  // namespace wr
