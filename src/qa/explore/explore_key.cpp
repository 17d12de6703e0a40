// What tells two states apart: two running hashes over the save, the scene's objects and
// the components' fields, leaving out whatever cannot change what the player can do next.

#include <cstring>

#include "qa/explore/explorer.h"

namespace wr::exploring {

// Two running hashes over what makes up a state, eight bytes at a step: xxHash64's round
// in one, MurmurHash64A's in the other, each ended by its own avalanche. A length goes in
// before each string so that neighbours cannot run into each other.
class Hasher {
public:
    void add(std::string_view s) {
        add(static_cast<int64_t>(s.size()));
        size_t at = 0;
        for (; at + 8 <= s.size(); at += 8) word(load(s.data() + at, 8));
        if (at < s.size()) word(load(s.data() + at, s.size() - at));
    }
    void add(int64_t v) { word(static_cast<uint64_t>(v)); }
    void add(int32_t v) { add(static_cast<int64_t>(v)); }
    Key key() const {
        uint64_t a = a_, b = b_;
        a ^= a >> 33;
        a *= 0xc2b2ae3d27d4eb4full;
        a ^= a >> 29;
        a *= 0x165667b19e3779f9ull;
        a ^= a >> 32;
        b ^= b >> 47;
        b *= kM;
        b ^= b >> 47;
        return {a, b};
    }

private:
    static constexpr uint64_t kM = 0xc6a4a7935bd1e995ull;
    static uint64_t load(const char* p, size_t n) {
        uint64_t w = 0;
        std::memcpy(&w, p, n);
        return w;
    }
    void word(uint64_t w) {
        a_ += w * 0xc2b2ae3d27d4eb4full;
        a_ = (a_ << 31) | (a_ >> 33);
        a_ *= 0x9e3779b185ebca87ull;
        uint64_t k = w * kM;
        k ^= k >> 47;
        k *= kM;
        b_ = (b_ ^ k) * kM;
    }
    uint64_t a_ = 0x27d4eb2f165667c5ull, b_ = 0x84222325cbf29ce4ull;
};

Key hashOf(std::string_view s) {
    Hasher h;
    h.add(s);
    return h.key();
}

Key storeKey(const std::map<std::string, int32_t>& store) {
    Hasher h;
    for (auto& [k, v] : store) {
        h.add(k);
        h.add(v);
    }
    return h.key();
}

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
