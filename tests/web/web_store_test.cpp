// The browser's progress store over a storage that behaves like localStorage: whole
// saves, damaged values set aside, newer saves and refused storage left untouched, two
// tabs of one save, and a storage that fills up and empties again.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>
#include "hosts/web/web_store.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

using Values = std::map<std::string, int32_t>;

// localStorage in memory; each part can be made to refuse as a browser would.
struct FakeStorage : KeyValueStorage {
    // Tests plant and inspect text here directly, past set(), so a planted value gets in even
    // while full or unreachable is on and does not count in writes.
    std::map<std::string, std::string> items;
    bool unreachable = false;  // private mode with storage switched off
    bool full = false;         // over the quota
    int writes = 0;

    // A key that is not there is a successful read with an empty value; false means storage itself
    // refused. full plays no part, so a store can still load while over the quota.
    bool get(const std::string& key, std::optional<std::string>& value, std::string& why) override {
        if (unreachable) {
            why = "SecurityError: access denied";
            return false;
        }
        auto it = items.find(key);
        value = it == items.end() ? std::nullopt : std::optional(it->second);
        return true;
    }
    // A refused write leaves the old value as it was and does not raise writes, so the counter
    // shows accepted writes alone.
    bool set(const std::string& key, const std::string& value, std::string& why) override {
        if (unreachable || full) {
            why = "QuotaExceededError";
            return false;
        }
        items[key] = value;
        ++writes;
        return true;
    }
    // Succeeds whatever the two flags say and also for a key that is absent. A value that outlives
    // a failed copy is therefore kept by the store's own order of steps, not by this fake.
    bool remove(const std::string& key, std::string&) override {
        items.erase(key);
        return true;
    }
};

struct WebStoreTest : ::testing::Test {
    // Every store a test opens shares this one storage, which lets a second open() stand for the
    // next visit or for another tab.
    FakeStorage storage;
    MemoryLog log;
    // open() passes an empty name by default, and that maps to the same key as "default", so
    // items[key] is what such a store reads and writes.
    const std::string key = WebStore::storageKey("default");

    // The clock is a fixed string, which makes the name of a set-aside copy predictable.
    std::unique_ptr<WebStore> open(const std::string& name = "") {
        return WebStore::open(storage, name, log, [] { return std::string("20261224-164500"); });
    }
};

TEST_F(WebStoreTest, EveryStepIsWrittenWholeAndReadBackOnTheNextVisit) {
    {
        // The inner scope destroys this store before the next one opens, so what is read back can
        // only have come through storage.
        auto store = open();
        store->writeInt("item_hoki01", -1);
        store->writeInt("item_sissor01", -1);
        store->writeInt("item_taba01", 1);
        EXPECT_EQ(storage.writes, 0) << "writes wait for the step's save";
        store->save();
        EXPECT_EQ(storage.writes, 1) << "a step is one write of the whole store";
        store->save();
        EXPECT_EQ(storage.writes, 1) << "a save with nothing new writes nothing";
    }
    auto again = open();
    EXPECT_EQ(again->all(), (Values{{"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}}));
    EXPECT_EQ(again->readInt("item_wand01"), 0);
    // The emptied set has to reach storage as well; if it were taken for nothing new, the next
    // open() would bring the three values back.
    again->clearAll();
    again->save();
    EXPECT_EQ(open()->all(), Values{});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(WebStoreTest, SavesOfDifferentNamesAreKeptApart) {
    auto first = open("alice");
    first->writeInt("GK_door01", 1);
    first->save();
    EXPECT_EQ(open("bob")->all(), Values{});
    EXPECT_EQ(open("alice")->readInt("GK_door01"), 1);
    EXPECT_EQ(WebStore::storageKey(""), WebStore::storageKey("default"));
}

TEST_F(WebStoreTest, KeysAndValuesOfEveryShapeSurviveTheText) {
    // The awkward shapes are an empty name, a quote with a backslash, non-ASCII text with a line
    // break, and both ends of int32_t. The minimum is written as a difference because 2147483648
    // does not fit an int before the minus is applied.
    const Values values{{"", 0},          {"a\"b\\c", 1},        {"改行\n", -1},
                        {"item_key01", 2147483647}, {"min", -2147483647 - 1}};
    Values back;
    int format = 0;
    std::string why;
    ASSERT_EQ(decodeWebSave(encodeWebSave(values), back, format, why), WebSaveRead::Ok) << why;
    EXPECT_EQ(back, values);
    EXPECT_EQ(format, kWebStoreFormat);
}

TEST_F(WebStoreTest, AValueThatCannotBeReadIsSetAsideAndTheGameStartsEmpty) {
    // Some of these would slip past a lenient reader: 4294967296 is 2^32 and turns into 0 when cut
    // to 32 bits, and a repeated name could quietly keep one of its two values. Each must count as
    // damaged instead.
    const std::string cases[] = {
        "{\"format\":1,\"values\":{\"item_wand01\":1",           // cut off mid-write by another program
        "garbage",                                               // not JSON
        "{\"format\":1,\"values\":{\"item_wand01\":1.5}}",       // not an integer
        "{\"format\":1,\"values\":{\"item_wand01\":4294967296}}",// out of range
        "{\"values\":{}}",                                       // no format
        "{\"format\":1,\"values\":{\"a\":1,\"a\":2}}",           // a key given twice
        "[1,2]",                                                 // not an object
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        storage.items.clear();
        storage.items[key] = text;
        // The log runs on through all the cases while storage is cleared for each, so lines are
        // counted from here.
        const size_t before = log.lines().size();
        auto store = open();
        EXPECT_EQ(store->all(), Values{});
        // Once the damaged value has been moved away its key is free, so this store may still
        // write, unlike one whose copy was refused.
        EXPECT_TRUE(store->persistent());
        const std::string aside = key + ".damaged-20261224-164500";
        ASSERT_TRUE(storage.items.count(aside));
        EXPECT_EQ(storage.items[aside], text) << "the copy is the value exactly as found";
        // count() is used because items[key] would create the very entry whose absence is being
        // checked.
        EXPECT_FALSE(storage.items.count(key));
        ASSERT_EQ(log.lines().size(), before + 1);
        EXPECT_NE(log.lines().back().find("is damaged"), std::string::npos) << log.lines().back();
        EXPECT_NE(log.lines().back().find(aside), std::string::npos);
        store->writeInt("item_flask01", 1);
        store->save();
        // The store itself emptied the key while opening, so it must take that absence as its
        // starting point; otherwise this save would look like a clash with another writer.
        EXPECT_EQ(open()->readInt("item_flask01"), 1) << "the new save starts afresh";
    }
}

TEST_F(WebStoreTest, ADamagedValueThatCannotBeCopiedStaysWhereItIs) {
    storage.items[key] = "garbage";
    // Set before open(), so it is the copy to the set-aside key that is refused. Removing the
    // original would still succeed here, hence the copy has to be confirmed first.
    storage.full = true;
    auto store = open();
    EXPECT_FALSE(store->persistent());
    store->writeInt("item_flask01", 1);
    store->save();
    EXPECT_EQ(storage.items[key], "garbage");
    EXPECT_EQ(store->readInt("item_flask01"), 1) << "the game plays on from memory";
    ASSERT_EQ(log.lines().size(), 1u);
}

TEST_F(WebStoreTest, ASaveOfANewerVersionIsNeverOverwritten) {
    // This text has no values at all, yet it must be reported as newer, not damaged: the format
    // number has to be judged before the rest of the shape.
    const std::string newer = "{\"format\":3,\"steps\":[\"item_wand01\"]}";
    storage.items[key] = newer;
    auto store = open();
    EXPECT_FALSE(store->persistent());
    store->writeInt("item_wand01", 1);
    store->save();
    EXPECT_EQ(store->readInt("item_wand01"), 1);
    EXPECT_EQ(storage.items[key], newer);
    EXPECT_EQ(storage.items.size(), 1u) << "nothing set aside either";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("newer version (format 3)"), std::string::npos) << log.lines()[0];
}

TEST_F(WebStoreTest, RefusedStorageLeavesTheGameInMemory) {
    storage.unreachable = true;
    auto store = open();
    EXPECT_FALSE(store->persistent());
    store->writeInt("item_wand01", 1);
    store->save();
    EXPECT_EQ(store->readInt("item_wand01"), 1);
    ASSERT_EQ(log.lines().size(), 1u) << "one line, not one per save";
}

TEST_F(WebStoreTest, ASaveOverTheQuotaIsWrittenWithTheNextOne) {
    auto store = open();
    // Set after open(), so the store starts out persistent and the refusal comes from save()
    // itself.
    storage.full = true;
    store->writeInt("item_flask01", 1);
    store->save();
    EXPECT_FALSE(storage.items.count(key));
    EXPECT_EQ(log.lines().size(), 1u);
    storage.full = false;
    store->writeInt("item_apple01", 1);
    store->save();
    // The flask's own save was refused, but each write carries the whole store, so the apple's
    // save brings it along.
    EXPECT_EQ(open()->all(), (Values{{"item_apple01", 1}, {"item_flask01", 1}}));
}

TEST_F(WebStoreTest, SavesWithoutARevisionAreReadAndTheNextSaveCarriesOne) {
    struct Case {
        const char* text;
        WebSaveRead read;
        long long revision;
    };
    // Format 2 must carry a revision that is a non-negative integer, and format 1 must carry none.
    // For the damaged cases the revision given here is a filler, since it is compared after an Ok
    // read only.
    const Case cases[] = {
        {"{\"format\":1,\"values\":{\"item_wand01\":1}}", WebSaveRead::Ok, 0},  // an older version's save
        {"{\"format\":2,\"revision\":41,\"values\":{\"item_wand01\":1}}", WebSaveRead::Ok, 41},
        {"{\"format\":2,\"values\":{\"item_wand01\":1}}", WebSaveRead::Damaged, 0},
        {"{\"format\":2,\"revision\":-1,\"values\":{}}", WebSaveRead::Damaged, 0},
        {"{\"format\":2,\"revision\":\"3\",\"values\":{}}", WebSaveRead::Damaged, 0},
        {"{\"format\":1,\"revision\":3,\"values\":{}}", WebSaveRead::Damaged, 0},  // format 1 never had one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Values values;
        int format = 0;
        // No case expects -7, so the first one proves that the decoder sets 0 itself when the text
        // has no revision.
        long long revision = -7;
        std::string why;
        EXPECT_EQ(decodeWebSave(c.text, values, format, why, &revision), c.read) << why;
        if (c.read == WebSaveRead::Ok) {
            EXPECT_EQ(revision, c.revision);
            EXPECT_EQ(values, (Values{{"item_wand01", 1}}));
        }
    }
    storage.items[key] = cases[0].text;
    auto store = open();
    EXPECT_EQ(store->readInt("item_wand01"), 1);
    store->writeInt("item_flask01", 1);
    store->save();
    // The old text counts as revision 0, so this save is 1 and the next is 2. The format rises to
    // 2, and names come out sorted: flask before wand, though wand was there first.
    EXPECT_EQ(storage.items[key], "{\"format\":2,\"revision\":1,\"values\":{\"item_flask01\":1,\"item_wand01\":1}}");
    store->writeInt("item_apple01", 1);
    store->save();
    EXPECT_EQ(open()->revision(), 2);
    EXPECT_TRUE(log.lines().empty());
}

// Two tabs of one save, each with its own store over the same storage.
TEST_F(WebStoreTest, ASecondWriterOfTheSaveWritesNothingAndTakesTheStoredValue) {
    // Declared before the stores, so it outlives the handler that holds a reference to it.
    std::vector<WebStoreEvent> events;
    auto a = open();
    // Both tabs read the empty storage before either writes, so after a saves, what b remembers is
    // out of date.
    auto b = open();
    b->onEvent([&](WebStoreEvent e) { events.push_back(e); });
    a->writeInt("item_backet01", 1);
    a->save();
    const std::string afterA = storage.items[key];
    b->writeInt("item_flask01", 1);
    b->save();
    EXPECT_EQ(storage.items[key], afterA) << "the bucket is kept";
    // The flask that b had not yet saved is dropped, not merged: b now holds exactly what a
    // stored.
    EXPECT_EQ(b->all(), (Values{{"item_backet01", 1}})) << "the tab reads the save again";
    EXPECT_FALSE(b->live());
    EXPECT_EQ(events, std::vector<WebStoreEvent>{WebStoreEvent::Conflict});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("changed by another tab"), std::string::npos) << log.lines()[0];

    // Until it takes the save back (a new store), that tab writes nothing more.
    b->writeInt("item_apple01", 1);
    // Storage now equals what b last read, so comparing the two would let this write through; no
    // longer being live is what holds it back.
    b->save();
    EXPECT_EQ(storage.items[key], afterA);
    a->writeInt("item_skal01", 1);
    a->save();
    EXPECT_EQ(open()->all(), (Values{{"item_backet01", 1}, {"item_skal01", 1}}));
}

TEST_F(WebStoreTest, EveryKindOfChangeByAnotherWriterIsSeen) {
    // What another tab may have left where this one read its value.
    const std::function<void()> changes[] = {
        [&] { storage.items[key] = encodeWebSave({{"item_backet01", 1}}, 9); },
        [&] { storage.items[key] = "{\"format\":1,\"values\":{}}"; },  // an older version's tab
        [&] { storage.items.erase(key); },                             // site data cleared
        [&] {  // the same values saved again: only the revision differs
            // Writing a value the store already holds must still count as something to save: the
            // revision moves on from 3 while the values stay equal, and that alone has to be
            // noticed.
            auto other = open();
            other->writeInt("item_flask01", 1);
            other->save();
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        storage.items.clear();
        storage.items[key] = encodeWebSave({{"item_flask01", 1}}, 3);
        auto store = open();
        // The change lands between this store's read and its save, the gap in which another tab
        // can write.
        changes[i]();
        // The whole map is kept, so the check also catches an erased key being created again or a
        // stray copy under another name.
        const auto before = storage.items;
        store->writeInt("item_apple01", 1);
        store->save();
        EXPECT_EQ(storage.items, before);
        EXPECT_FALSE(store->live());
    }
}

TEST_F(WebStoreTest, AGivenUpTabWritesNothing) {
    auto store = open();
    // Storage is empty and nobody else has written, so there is no clash to find; this flag alone
    // stops the save.
    store->setLive(false);
    store->writeInt("item_flask01", 1);
    store->save();
    EXPECT_TRUE(storage.items.empty());
    EXPECT_EQ(store->readInt("item_flask01"), 1);
}

TEST_F(WebStoreTest, AFullStorageIsSaidOnceAndEverythingHeldIsWrittenWhenSpaceIsBack) {
    std::vector<WebStoreEvent> events;
    auto store = open();
    store->onEvent([&](WebStoreEvent e) { events.push_back(e); });
    store->writeInt("item_backet01", 1);
    store->save();
    storage.full = true;
    store->writeInt("item_flask01", 1);
    store->save();
    store->writeInt("item_apple01", 1);
    store->save();
    // Three saves give two events: the first is stored, the second reports the refusal, and the
    // third, refused as well, adds nothing.
    EXPECT_EQ(events, (std::vector<WebStoreEvent>{WebStoreEvent::Stored, WebStoreEvent::Unsaved}));
    EXPECT_EQ(log.lines().size(), 1u) << "one line for a run of refused saves";
    storage.full = false;
    // Refused values must stay pending, or this call would be skipped like any save with nothing
    // new.
    store->save();  // the page's try when it is shown again: nothing new, everything held
    EXPECT_EQ(events.back(), WebStoreEvent::Stored);
    EXPECT_EQ(open()->all(), (Values{{"item_apple01", 1}, {"item_backet01", 1}, {"item_flask01", 1}}));
    // After a refusal the store must still compare against the last text storage accepted, the
    // bucket alone; had it remembered the refused text, its own save would look like another
    // tab's.
    EXPECT_TRUE(store->live()) << "its own refused writes are no other writer's";
    store->writeInt("item_skal01", 1);
    store->save();
    EXPECT_EQ(open()->readInt("item_skal01"), 1);
}

}  // namespace
}  // namespace wr
