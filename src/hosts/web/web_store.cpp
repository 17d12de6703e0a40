/*
 * Keeps a player's integers in memory and stores them in the browser as one JSON text. Opening a
 * store reads that text through the strict Reader and decodeWebSave; reading and writing single
 * values then touches memory only, until save() encodes the whole map again. read_ holds the text
 * this store last read or wrote, and save() compares it with what is stored to notice a write from
 * another tab. A save of a newer format, or a damaged one that cannot be copied aside, turns
 * writing off, and play goes on from memory.
 */
#include "hosts/web/web_store.h"

#include <limits>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/numbers.h"

namespace wr {

namespace {

// A strict reader for the little JSON a save holds: objects, arrays, strings, numbers,
// true, false and null, nested at most a few levels. Anything else is an error.
class Reader {
public:
    // Keeps only a view, so the text must outlive the Reader. Strings and numbers are copied into
    // the Values, which may outlive both.
    explicit Reader(std::string_view text) : text_(text) {}

    struct Value {
        enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
        std::string text;   // String: the decoded text; Number: as written
        std::vector<std::pair<std::string, Value>> members;  // Object
        std::vector<Value> items;                             // Array
    };

    // Accepts exactly one value with nothing but white space around it. The byte in the message
    // counts from 0 and is where reading stopped, which for some errors is just past the offending
    // character.
    bool document(Value& out, std::string& why) {
        if (!value(out, 0)) {
            why = error_ + " at byte " + std::to_string(at_);
            return false;
        }
        space();
        if (at_ != text_.size()) {
            why = "text after the end at byte " + std::to_string(at_);
            return false;
        }
        return true;
    }

private:
    // The root is read at depth 0 and each object or array adds one, so depth 16 is still read and
    // 17 fails. This bounds the recursion of value(), object() and array() on a text of endless
    // brackets. A save needs only depths 0 to 2.
    static constexpr int kDeepest = 16;

    // Returns false so that a caller can set the error and give up in one statement; each level
    // above passes the false on without replacing the message.
    bool fail(const char* what) {
        error_ = what;
        return false;
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return fail("unknown word");
        at_ += word.size();
        return true;
    }

    // Picks the reader by the first character after white space. object(), array(), number() and
    // string() rely on at_ standing on that character, which they step over or read without
    // checking it again. For null only the word is checked, as a fresh Value is already of kind
    // Null.
    bool value(Value& out, int depth) {
        if (depth > kDeepest) return fail("nested too deeply");
        space();
        if (at_ >= text_.size()) return fail("unexpected end");
        const char c = text_[at_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind = Value::Kind::String;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = Value::Kind::Bool;
            out.text = c == 't' ? "true" : "false";
            return literal(out.text);
        }
        if (c == 'n') return literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        return fail("unexpected character");
    }

    bool object(Value& out, int depth) {
        out.kind = Value::Kind::Object;
        ++at_;
        space();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            // Reached at the start and after each comma, where a name must follow: a comma just
            // before the closing brace is therefore an error.
            space();
            std::string name;
            if (at_ >= text_.size() || text_[at_] != '"') return fail("expected a name");
            if (!string(name)) return false;
            space();
            if (at_ >= text_.size() || text_[at_] != ':') return fail("expected ':'");
            ++at_;
            Value member;
            if (!value(member, depth + 1)) return false;
            // Refusing a repeated name means no later step has to choose between two values for
            // one key. The search goes through all earlier members, so its cost grows with the
            // square of their number.
            for (const auto& [seen, ignored] : out.members)
                if (seen == name) return fail("a name given twice");
            out.members.emplace_back(std::move(name), std::move(member));
            space();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool array(Value& out, int depth) {
        out.kind = Value::Kind::Array;
        ++at_;
        space();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            Value item;
            if (!value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            space();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Checks the form and keeps the characters as written, without converting them. Fractions and
    // exponents pass here; whether the text is a whole number in range is decided later by
    // wholeNumber and its callers.
    bool number(Value& out) {
        out.kind = Value::Kind::Number;
        const size_t start = at_;
        if (text_[at_] == '-') ++at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return fail("a number without digits");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("a number without digits");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return fail("a number without digits");
        }
        out.text = std::string(text_.substr(start, at_ - start));
        return true;
    }

    // Writes one code point as one to four bytes, the first telling the length and each further
    // one carrying six bits. 0xE9 becomes C3 A9: 0xC0 with the upper bits 3, then 0x80 with the
    // lower bits 0x29.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t& out) {
        if (at_ + 4 > text_.size()) return fail("a short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= uint32_t(c - 'A' + 10);
            else return fail("a bad \\u escape");
        }
        return true;
    }

    // Called with at_ on the opening quote, and returns with it past the closing one. Decoded text
    // is appended to out, so out must come in empty. Bytes from 0x80 up are copied as they are,
    // without a check that they form UTF-8.
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) return fail("a string without its closing quote");
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) return fail("a string without its closing quote");
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low = 0;
                        if (text_.substr(at_, 2) != "\\u") return fail("a lone surrogate");
                        at_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low >= 0xE000) return fail("a lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return fail("a lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return fail("an unknown escape");
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

// Leaves out untouched when the text is not a whole number that fits in a long long.
bool wholeNumber(const std::string& text, long long& out) {
    auto n = parseInteger<long long>(text);
    if (n) out = *n;
    return n.has_value();
}

}  // namespace

// The map is ordered by key, so equal values and revision always give the same text. Two values at
// revision 3 end in "revision":3,"values":{"a":1,"b":2}}. decodeWebSave accepts the revision field
// only from format 2 on.
std::string encodeWebSave(const std::map<std::string, int32_t>& values, long long revision) {
    std::string out = "{\"format\":" + std::to_string(kWebStoreFormat) + ",\"revision\":" + std::to_string(revision) +
                      ",\"values\":{";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        json::appendString(out, key);
        out += ':';
        out += std::to_string(value);
    }
    out += "}}";
    return out;
}

// Checks in a fixed order: the JSON, the format, the field names, the revision, then the values.
// The format has to come before the names, since a newer save may hold fields unknown here and
// must be reported as Newer, not Damaged. values is filled only when the result is Ok and is empty
// otherwise; why is set for Damaged.
WebSaveRead decodeWebSave(const std::string& text, std::map<std::string, int32_t>& values, int& format,
                          std::string& why, long long* revision) {
    values.clear();
    format = 0;
    if (revision) *revision = 0;
    Reader reader(text);
    Reader::Value root;
    if (!reader.document(root, why)) return WebSaveRead::Damaged;
    if (root.kind != Reader::Value::Kind::Object) {
        why = "not an object";
        return WebSaveRead::Damaged;
    }
    // These point into root.members, which stays unchanged until the function returns.
    const Reader::Value* formatValue = nullptr;
    const Reader::Value* revisionValue = nullptr;
    const Reader::Value* valuesValue = nullptr;
    for (const auto& [name, member] : root.members) {
        if (name == "format") formatValue = &member;
        if (name == "revision") revisionValue = &member;
        if (name == "values") valuesValue = &member;
    }
    long long number = 0;
    if (!formatValue || formatValue->kind != Reader::Value::Kind::Number || !wholeNumber(formatValue->text, number) ||
        number < 1 || number > std::numeric_limits<int>::max()) {
        why = "no format number";
        return WebSaveRead::Damaged;
    }
    format = static_cast<int>(number);
    // A later version may keep its values in another shape: we judge none of it.
    if (format > kWebStoreFormat) return WebSaveRead::Newer;
    // Format 1 was written before the revision.
    const bool revised = format >= 2;
    // With format 1 a revision field counts as unknown too, so such a save is reported as damaged.
    for (const auto& [name, member] : root.members) {
        if (name != "format" && name != "values" && !(revised && name == "revision")) {
            why = "unknown field \"" + name + "\"";
            return WebSaveRead::Damaged;
        }
    }
    if (revised) {
        if (!revisionValue || revisionValue->kind != Reader::Value::Kind::Number ||
            !wholeNumber(revisionValue->text, number) || number < 0) {
            why = "no revision";
            return WebSaveRead::Damaged;
        }
        if (revision) *revision = number;
    }
    if (!valuesValue || valuesValue->kind != Reader::Value::Kind::Object) {
        why = "no values";
        return WebSaveRead::Damaged;
    }
    // One bad value rejects the whole save, and the values already taken are cleared, so no caller
    // gets half of it. 2147483648, one above the largest int32_t, is refused here instead of
    // wrapping round.
    for (const auto& [key, member] : valuesValue->members) {
        if (member.kind != Reader::Value::Kind::Number || !wholeNumber(member.text, number) ||
            number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
            values.clear();
            why = "the value of \"" + key + "\" is no 32-bit integer";
            return WebSaveRead::Damaged;
        }
        values[key] = static_cast<int32_t>(number);
    }
    return WebSaveRead::Ok;
}

// An empty name and the name default share one key, witchroom.save.default.
std::string WebStore::storageKey(const std::string& name) {
    return "witchroom.save." + (name.empty() ? std::string("default") : name);
}

WebStore::WebStore(KeyValueStorage& storage, std::string key, Log& log, Clock stamp)
    : storage_(storage), key_(std::move(key)), log_(log), stamp_(std::move(stamp)) {}

// Always returns a store, even when the storage cannot be read: that one starts empty and has
// writable_ off, so save() returns at once and the player can still play.
std::unique_ptr<WebStore> WebStore::open(KeyValueStorage& storage, const std::string& saveName, Log& log,
                                         Clock stamp) {
    std::unique_ptr<WebStore> store(new WebStore(storage, storageKey(saveName), log, std::move(stamp)));
    std::optional<std::string> text;
    std::string why;
    if (!storage.get(store->key_, text, why)) {
        store->writable_ = false;
        log.error("progress store: the browser's storage cannot be used (" + why +
                  "); playing from memory, nothing will be kept");
        return store;
    }
    store->adopt(text);
    return store;
}

// Replaces the values, the revision and read_ with what the given text holds; no text gives an
// empty store. Used both at opening and after another tab's write, so values changed in memory but
// not saved are lost here.
void WebStore::adopt(const std::optional<std::string>& text) {
    values_.clear();
    revision_ = 0;
    read_ = text;
    if (!text) return;  // a first visit
    int format = 0;
    std::string why;
    switch (decodeWebSave(*text, values_, format, why, &revision_)) {
        case WebSaveRead::Ok: break;
        case WebSaveRead::Newer:
            writable_ = false;
            log_.error("progress store: " + key_ + " was written by a newer version (format " + std::to_string(format) +
                       "); left as it is, playing from memory");
            break;
        case WebSaveRead::Damaged: {
            const std::string aside = key_ + ".damaged-" + (stamp_ ? stamp_() : std::string("unknown"));
            std::string moveWhy;
            // The copy is made before the original is removed, so at every moment at least one of
            // the two keys holds the player's text.
            if (!storage_.set(aside, *text, moveWhy)) {
                // Nothing the player had may be lost: without a copy the value stays where it is.
                writable_ = false;
                log_.error("progress store: " + key_ + " is damaged (" + why + ") and cannot be set aside (" + moveWhy +
                           "); left as it is, playing from memory");
                break;
            }
            storage_.remove(key_, moveWhy);
            // The key has been removed, so the next save() should find nothing there. If read_
            // still held the damaged text, that save would take the absence for another tab's
            // change.
            read_.reset();
            log_.error("progress store: " + key_ + " is damaged (" + why + "); set it aside as " + aside +
                       " and started a new one");
            break;
        }
    }
}

// A key that was never written reads as 0, the same as one stored with 0.
int32_t WebStore::readInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

// Changes memory only; the browser's storage sees nothing until save().
void WebStore::writeInt(const std::string& key, int32_t value) {
    values_[key] = value;
    dirty_ = true;
}

// The stored key stays until the next save(), which replaces its text with one whose values are
// empty.
void WebStore::clearAll() {
    values_.clear();
    dirty_ = true;
}

// Reads the stored text again before writing, since another tab may share the key. It must equal
// read_, including both being absent. Otherwise the other tab's values are adopted, and with live_
// off later calls return at the first check. When the read itself fails, why already holds the
// reason and no write is tried.
void WebStore::save() {
    if (!dirty_ || !writable_ || !live_) return;
    std::optional<std::string> stored;
    std::string why;
    const bool reached = storage_.get(key_, stored, why);
    if (reached && stored != read_) {
        // Another tab wrote since this one read: its steps stay, this step is dropped.
        log_.error("progress store: " + key_ + " was changed by another tab; wrote nothing and read it again");
        dirty_ = false;
        live_ = false;
        adopt(stored);
        // Told last, so that whoever hears of the conflict finds the other tab's values already in
        // place.
        tell(WebStoreEvent::Conflict);
        return;
    }
    // The whole store in one write: the browser replaces the value at once or not at all.
    const std::string text = encodeWebSave(values_, revision_ + 1);
    // dirty_ stays set on failure, so the next save() tries again with everything changed since.
    // revision_ has not moved either: a store at revision 4 tries to write 5, and after a refusal
    // tries 5 again.
    if (!reached || !storage_.set(key_, text, why)) {
        // refused_ keeps a run of failed saves to one log line and one event; a successful save
        // clears it.
        if (!refused_) {
            log_.error("progress store: cannot save to " + key_ + " (" + why +
                       "); keeping the changes in memory for the next save");
            refused_ = true;
            tell(WebStoreEvent::Unsaved);
        }
        return;
    }
    // read_ must become the new text, or the next save() would take this store's own write for
    // another tab's.
    read_ = text;
    ++revision_;
    dirty_ = false;
    if (refused_) log_.info("progress store: saved to " + key_ + " again, with every change kept in memory");
    // Stored is told when a save succeeds while stored_ is still unset, and when one succeeds
    // after a refusal, not on every save.
    if (refused_ || !stored_) {
        stored_ = true;
        refused_ = false;
        tell(WebStoreEvent::Stored);
    }
}

}  // namespace wr
