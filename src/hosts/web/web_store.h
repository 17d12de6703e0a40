#pragma once
// The progress store of the browser version: the whole store as one small text under
// one key of the browser's storage (localStorage), written whole on every save.
//
// Why one key written whole: the store holds a few dozen small integers (well under
// 2 KB as text), and localStorage's setItem is synchronous and replaces one value at
// once. So save() has written the step before it returns, inside the frame that
// answers the tap, and a reload or a closed tab at any moment finds either the whole
// previous step or the whole new one, never half a combination. IndexedDB would be
// durable to disk sooner after a browser crash, but its writes finish after the frame
// (asynchronously), so a reload right after a tap could lose a step it had answered.
//
// The format is versioned: {"format":2,"revision":7,"values":{"item_wand01":1,...}};
// format 1, from before the revision, is read as revision 0. A value that cannot be read
// is set aside under a dated key and the game starts empty; a value written by a newer
// version is left untouched and the game plays from memory. Storage that the browser
// refuses (private mode) leaves the game playing from memory.
//
// Two tabs of one save must not overwrite each other's steps. The page lets one tab
// write at a time, and under that the store replaces only the very text it last read or
// wrote: it reads the value back before each save (a couple of KB, synchronous), and if
// another writer changed it, it writes nothing, takes the stored value as its own and
// says so (Conflict). The revision, one more at every save, makes each written text
// differ from every earlier one, so that a change is seen even where the values match.
// A save the browser refuses (a full storage) keeps its step in memory; every later save
// tries again and writes the whole store once it goes through.
//
// This file has no browser code: the storage comes in through KeyValueStorage, so the
// store's rules are tested natively.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/services.h"

namespace wr {

// One string per key, as the browser's localStorage keeps them.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    // False with WHY when the storage cannot be reached at all; VALUE empty for an absent key.
    virtual bool get(const std::string& key, std::optional<std::string>& value, std::string& why) = 0;
    // False with WHY when the browser refused the write (quota, storage switched off).
    virtual bool set(const std::string& key, const std::string& value, std::string& why) = 0;
    virtual bool remove(const std::string& key, std::string& why) = 0;
};

// The save's whole text and back; parse is strict and says what it could not read.
constexpr int kWebStoreFormat = 2;
std::string encodeWebSave(const std::map<std::string, int32_t>& values, long long revision = 1);
enum class WebSaveRead { Ok, Damaged, Newer };
// REVISION, where given, gets the save's revision (0 for format 1, which had none).
WebSaveRead decodeWebSave(const std::string& text, std::map<std::string, int32_t>& values, int& format,
                          std::string& why, long long* revision = nullptr);

// What the page tells the player about the store.
enum class WebStoreEvent {
    Stored,    // a save went through: the first of this store, or the first after Unsaved
    Unsaved,   // a save was refused (a full storage): its step waits in memory
    Conflict,  // another tab had changed the save: nothing written, the stored value taken
};

class WebStore : public ProgressStore {
public:
    // The storage key of the save named NAME ("?save=NAME"; "default" without one).
    static std::string storageKey(const std::string& name);
    // STAMP gives the date and time for the name of a value set aside ("20261224-164500").
    using Clock = std::function<std::string()>;
    // Never fails: what cannot be read is set aside or left alone, as the class says.
    static std::unique_ptr<WebStore> open(KeyValueStorage& storage, const std::string& saveName, Log& log,
                                          Clock stamp);

    int32_t readInt(const std::string& key) const override;
    void writeInt(const std::string& key, int32_t value) override;
    void save() override;
    void clearAll() override;
    std::map<std::string, int32_t> all() const override { return values_; }

    // False while the store plays from memory only (storage refused, or a newer version's save).
    bool persistent() const { return writable_; }
    const std::string& key() const { return key_; }
    long long revision() const { return revision_; }

    // A tab that another one took the save from writes nothing until it takes it back
    // (which starts its game again from the stored value, through a new store).
    void setLive(bool live) { live_ = live; }
    bool live() const { return live_; }
    void onEvent(std::function<void(WebStoreEvent)> listener) { listener_ = std::move(listener); }

private:
    WebStore(KeyValueStorage& storage, std::string key, Log& log, Clock stamp);

    // Takes TEXT (the stored value, or none) as the store's own; what cannot be read is set
    // aside or left alone.
    void adopt(const std::optional<std::string>& text);
    void tell(WebStoreEvent event) {
        if (listener_) listener_(event);
    }

    KeyValueStorage& storage_;
    std::string key_;
    Log& log_;
    Clock stamp_;
    std::map<std::string, int32_t> values_;
    std::optional<std::string> read_;  // the stored text as last read or written (none: absent)
    long long revision_ = 0;
    std::function<void(WebStoreEvent)> listener_;
    bool writable_ = true;
    bool live_ = true;
    bool dirty_ = false;
    bool stored_ = false;   // a save of this store has gone through
    bool refused_ = false;  // the last save was refused
};

}  // namespace wr
