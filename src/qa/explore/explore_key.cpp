// What tells two states apart: two running hashes over the save, the scene's objects and
// the components' fields, leaving out whatever cannot change what the player can do next.

#include "qa/explore/explorer.h"

namespace wr::exploring {

Key hashOf(std::string_view s) {
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : s) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b + c) * 0xff51afd7ed558ccdull;
        b ^= b >> 29;
    }
    return {a, b};
}

Key storeKey(const std::map<std::string, int32_t>& store) {
    std::string text;
    for (auto& [k, v] : store) text += k + "=" + std::to_string(v) + ";";
    return hashOf(text);
}

// Two running hashes over what makes up a state; a length goes in before each string so
// that neighbours cannot run into each other.
class Hasher {
public:
    void add(std::string_view s) {
        add(static_cast<int64_t>(s.size()));
        for (unsigned char c : s) byte(c);
    }
    void add(int64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void add(int32_t v) { add(static_cast<int64_t>(v)); }
    Key key() const { return {a_, b_}; }

private:
    void byte(unsigned char c) {
        a_ = (a_ ^ c) * 0x100000001b3ull;
        b_ = (b_ + c) * 0xff51afd7ed558ccdull;
        b_ ^= b_ >> 29;
    }
    uint64_t a_ = 0xcbf29ce484222325ull, b_ = 0x84222325cbf29ce4ull;
};

// What makes up a state, as text to hash. Left out: the view, what only informs the
// player, the dials' symbols, which slot each item sits in and which one is selected
// (every step that uses an item selects it first, so neither changes what can follow).
Key Explorer::stateKey() {
    Hasher h;
    for (auto& [k, v] : engine_.services().store->all()) {
        h.add(k);
        h.add(v);
    }
    h.add("|");
    for (size_t i = 0; i < layout_.objects.size(); ++i) {
        if (!inKey_[i] || isSlot_[i]) continue;
        const Object& o = *layout_.objects[i];
        if (o.shown()) everShown_[i] = 1;
        h.add(o.shown() ? 1 : 0);
        if (o.image()) {
            h.add(o.image()->sprite.name);
            h.add(static_cast<int64_t>(std::lround(o.image()->tint.a * 1000)));
        }
        if (o.text()) h.add(o.text()->value);
        if (const Animator* a = o.animator()) h.add(a->currentState());
    }
    // The bar as the items it holds, in no order: which slot an item landed in depends only
    // on the order the player took things, and nothing in the game looks at it.
    std::vector<std::string_view> held;
    for (int s : slots_) {
        const Object& o = *layout_.objects[size_t(s)];
        if (o.shown() && o.image())
            held.push_back(o.image()->sprite.name);
        else
            held.push_back(o.shown() ? "(none)" : "(hidden)");
    }
    std::sort(held.begin(), held.end());
    h.add("|");
    for (auto& item : held) h.add(item);
    h.add("|");
    for (auto& [c, f] : keyFields_) {
        switch (f->kind) {
            case FieldKind::Int:
                h.add(f->in<int32_t>(*c));
                break;
            case FieldKind::Bool:
                h.add(f->in<bool>(*c) ? 1 : 0);
                break;
            case FieldKind::String:
                h.add(f->in<std::string>(*c));
                break;
            case FieldKind::Float:
                h.add(static_cast<int64_t>(std::lround(f->in<float>(*c) * 1000)));
                break;
            default:
                break;
        }
    }
    h.add(requested_);
    h.add(static_cast<int64_t>(engine_.pendingDelayed().size()));
    return h.key();
}

std::vector<std::string> Explorer::bar() const {
    std::vector<std::string> items;
    for (int s : slots_) {
        const Object& o = *layout_.objects[size_t(s)];
        if (o.image() && !o.image()->sprite.empty() && o.image()->sprite.name != rules_.emptySlotSprite)
            items.push_back(o.image()->sprite.name);
    }
    return items;
}

int Explorer::selectedSlot() const {
    if (!selectionComponent_) return -1;
    return selectionField_->in<int32_t>(*selectionComponent_);
}

}  // namespace wr::exploring
