// The desktop's small services: the share sheet's send action, analytics lines that
// read back as JSON, the log file, the system and the data folder.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <functional>
#include <regex>
#include <sstream>

#include "hosts/desktop/desktop_services.h"
#include "service_test_support.h"

namespace wr {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingLog;
using testing::ScratchFolder;
using testing::writeFile;

// ---- share sheet ----

struct ShareCase {
    const char* text;
    const char* link;
    const char* sentText;  // what the send action carries as its text
    const char* logged;    // the text as the log line shows it
};

// The expected text joins the words and the link with a tab. A link on its own still gets the
// leading tab, and with neither there is no tab at all.
const ShareCase kShareCases[] = {
    {.text = "", .link = "", .sentText = "", .logged = R"("")"},
    {.text = "魔女の部屋から脱出！", .link = "", .sentText = "魔女の部屋から脱出！", .logged = R"("魔女の部屋から脱出！")"},
    {.text = "", .link = "https://example.com/witchroom", .sentText = "\thttps://example.com/witchroom",
     .logged = R"("\thttps://example.com/witchroom")"},
    {.text = "I escaped!\nCan you?", .link = "https://example.com/witchroom",
     .sentText = "I escaped!\nCan you?\thttps://example.com/witchroom",
     .logged = R"("I escaped!\nCan you?\thttps://example.com/witchroom")"},
};

TEST(DesktopShareTest, BuildsTheSendActionLogsItOnOneLineAndCopiesTheText) {
    for (const ShareCase& c : kShareCases) {
        for (const std::string picture : {"", "/opt/witchroom/assets/thornbrook_award.jpg"}) {
            SCOPED_TRACE(std::string("text '") + c.text + "' link '" + c.link + "' picture '" + picture + "'");
            RecordingLog log;
            std::vector<std::string> clipboard;
            // A fresh log, clipboard and share for each combination, so the counts of one below
            // belong to this single call.
            DesktopShare share(log, [&](const std::string& text) { clipboard.push_back(text); });
            share.share(c.text, c.link, picture);

            const ShareAction expected{.text = c.sentText,
                                       .attachment = picture,
                                       .contentType = picture.empty() ? "text/plain" : "image/png"};
            // This has to stop the test on a mismatch, because the next line reads element 0.
            ASSERT_EQ(share.shared().size(), 1u);
            EXPECT_EQ(share.shared()[0], expected);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0], std::string("share: text=") + c.logged + " attachment=\"" + picture +
                                          "\" type=" + expected.contentType);
            // Nothing to paste when the action carries no text.
            EXPECT_EQ(clipboard, *c.sentText ? std::vector<std::string>{c.sentText} : std::vector<std::string>{});
        }
    }
    // With no clipboard callback given, the action must still be recorded.
    RecordingLog log;
    DesktopShare headless(log);
    headless.share("text", "link", "");
    EXPECT_EQ(headless.shared().size(), 1u);
}

// ---- analytics ----

// Reads a line back with SQLite's own JSON parser, so that the writer is not checked
// against itself.
struct ParsedEvent {
    // Stays false for a line the parser rejects, and the fields below then stay empty.
    bool valid = false;
    std::vector<std::string> fields;  // top-level keys, in order
    std::string time;
    std::string event;
    std::map<std::string, std::string> params;
};

// Binds the whole line as ?1 in each query and collects the rows into one ParsedEvent. The values
// come back as text, so a parameter written as the number 12 and one written as the string "12"
// look the same here.
ParsedEvent parse(const std::string& line) {
    ParsedEvent out;
    sqlite3* db = nullptr;
    // The database lives in memory and holds no tables; it is opened just for its JSON functions.
    sqlite3_open(":memory:", &db);
    auto query = [&](const char* sql, auto&& row) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_text(s, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) row(s);
        sqlite3_finalize(s);
    };
    // A NULL column, such as a missing $.time, becomes an empty string. The byte count is asked
    // for after the text, so it measures the UTF-8 form.
    auto text = [](sqlite3_stmt* s, int column) {
        const auto* t = sqlite3_column_text(s, column);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, column)) : std::string();
    };
    query("SELECT json_valid(?1)", [&](sqlite3_stmt* s) { out.valid = sqlite3_column_int(s, 0) == 1; });
    // json_each and json_extract raise an error on malformed JSON, so they run only once the line
    // is known to be valid.
    if (out.valid) {
        query("SELECT key FROM json_each(?1)", [&](sqlite3_stmt* s) { out.fields.push_back(text(s, 0)); });
        query("SELECT json_extract(?1, '$.time'), json_extract(?1, '$.event')", [&](sqlite3_stmt* s) {
            out.time = text(s, 0);
            out.event = text(s, 1);
        });
        query("SELECT key, value FROM json_each(?1, '$.params')",
              [&](sqlite3_stmt* s) { out.params[text(s, 0)] = text(s, 1); });
    }
    sqlite3_close(db);
    return out;
}

TEST(JsonlAnalyticsTest, EachEventIsOneLineThatParsesBackToWhatWasSent) {
    ScratchFolder scratch;
    // Each value needs care in JSON: quotes and a backslash, text outside ASCII, and control
    // characters. A newline written raw would also split the event over two lines and upset the
    // count below.
    const std::map<std::string, std::string> awkward{
        {"quote", "say \"hi\" \\ back"}, {"名前", "魔女の部屋"}, {"control", "tab\there\nline\x01"}};
    RecordingLog log;
    {
        // The inner scope ends the first run before the second one opens the same folder.
        JsonlAnalytics analytics(scratch.path, log);
        analytics.gameStart();
        analytics.custom("RewardPlay", {{"hint", "12"}});
        analytics.custom("odd \"name\"", awkward);
        analytics.gameOver();
        EXPECT_EQ(analytics.sent(), (std::vector<std::string>{"game_start", "RewardPlay", "odd \"name\"", "game_over"}));
    }
    // A second object on the same folder stands for the next start of the program; its event must
    // follow the four already there, not replace them.
    JsonlAnalytics laterRun(scratch.path, log);
    laterRun.gameStart();

    std::istringstream lines(readFile(scratch.path / "analytics.jsonl"));
    std::vector<ParsedEvent> events;
    for (std::string line; std::getline(lines, line);) events.push_back(parse(line));
    // Stops here on a wrong count, since the loop below indexes the five expected entries by
    // position.
    ASSERT_EQ(events.size(), 5u) << "one line per event, appended across runs";

    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> expected{
        {"game_start", {}}, {"RewardPlay", {{"hint", "12"}}}, {"odd \"name\"", awkward}, {"game_over", {}}, {"game_start", {}}};
    // regex_match must cover the whole string, so fractions of a second or an offset in place of
    // the Z would fail.
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(events[i].valid);
        EXPECT_EQ(events[i].fields, (std::vector<std::string>{"time", "event", "params"}));
        EXPECT_TRUE(std::regex_match(events[i].time, utc)) << events[i].time;
        EXPECT_EQ(events[i].event, expected[i].first);
        EXPECT_EQ(events[i].params, expected[i].second);
    }
}

// ---- log, system, data folder ----

TEST(FileLogTest, AppendsEveryLineAcrossRunsAndSurvivesAFolderItCannotWrite) {
    ScratchFolder scratch;
    {
        FileLog log(scratch.path);
        log.info("store opened");
        log.error("save failed");
    }
    // A temporary that is gone by the end of the statement, so the file is read after its log has
    // closed.
    FileLog(scratch.path).info("second run");
    // In the file an error carries the prefix "error: " and an info line is bare, while lines()
    // below gives the error without the prefix.
    EXPECT_EQ(readFile(scratch.path / "log.txt"), "store opened\nerror: save failed\nsecond run\n");

    // A regular file where the folder should be blocks log.txt even for root, whom permissions
    // would not stop.
    writeFile(scratch.path / "not-a-folder", "");
    FileLog nowhere(scratch.path / "not-a-folder");
    nowhere.error("still reaches stderr");
    EXPECT_EQ(nowhere.lines(), std::vector<std::string>{"still reaches stderr"});
}

// The log's, the analytics' and the audio's records of what they did keep the latest
// entries of a session of any length, and count the ones they let go.
TEST(RecentTest, ALongSessionsRecordsKeepTheirLatestEntriesInBoundedMemory) {
    RecordingLog log;
    ScratchFolder scratch;
    JsonlAnalytics analytics(scratch.path, log);
    struct Silent : Audio {
        void playOneShot(const std::string& clip) override { remember(clip); }
        bool hasSound(const std::string&) const override { return true; }
    } audio;
    // Lets one loop drive three unrelated classes through the same two calls, one to add an entry
    // and one to read what is left.
    struct Recorder {
        const char* name;
        std::function<void(const std::string&)> record;
        // Returns a reference, so the lambdas below spell out const auto&; with a plain deduced
        // type they would return a temporary copy and leave the reference dangling.
        std::function<const std::vector<std::string>&()> entries;
    };
    const Recorder recorders[] = {
        {"log", [&](const std::string& e) { log.info(e); }, [&]() -> const auto& { return log.lines(); }},
        {"analytics", [&](const std::string& e) { analytics.custom(e); }, [&]() -> const auto& { return analytics.sent(); }},
        {"audio", [&](const std::string& e) { audio.playOneShot(e); }, [&]() -> const auto& { return audio.played(); }},
    };
    // More than the 2 * kKeep allowed below, so each recorder has to drop entries. If kKeep were
    // 100, total would be 307 and between 100 and 200 entries would remain.
    const size_t total = 3 * Recent::kKeep + 7;
    for (const Recorder& r : recorders) {
        SCOPED_TRACE(r.name);
        for (size_t i = 0; i < total; ++i) r.record("entry " + std::to_string(i));
        const auto& kept = r.entries();
        EXPECT_LE(kept.size(), 2 * Recent::kKeep);
        ASSERT_GE(kept.size(), Recent::kKeep);
        // The kept entries must be the unbroken tail: with 107 left of 307, the first is "entry
        // 200" and the last "entry 306".
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(kept[i], "entry " + std::to_string(total - kept.size() + i)) << "the latest, in order";
    }
    // The analytics share this log, so the sum also shows that their events added no lines of
    // their own.
    EXPECT_EQ(log.droppedLines() + log.lines().size(), total);
}

TEST(DesktopSystemTest, OpensAddressesOnlyThroughTheHostAndObeysTheNetworkOverride) {
    std::vector<std::string> launched;
    DesktopSystem window("/opt/witchroom/assets/", [&](const std::string& url) { launched.push_back(url); });
    // Without a launch callback, openUrl still records the address, and nothing reaches the
    // launched list.
    DesktopSystem headless("/opt/witchroom/assets");
    window.openUrl("https://example.com/privacy");
    headless.openUrl("market://details?id=com.thornbrook.witchroom");
    EXPECT_EQ(launched, std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_EQ(window.openedUrls(), std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_EQ(headless.openedUrls(), std::vector<std::string>{"market://details?id=com.thornbrook.witchroom"});
    EXPECT_EQ(window.assetFolder(), "/opt/witchroom/assets") << "no trailing separator";

    // The real answer depends on the machine, so it is read before any override and later compared
    // with itself.
    const bool fromTheOs = headless.networkReachable();
    // The second 0 checks that an override can be replaced in both directions.
    for (int forced : {0, 1, 0}) {
        headless.setNetworkOverride(forced);
        EXPECT_EQ(headless.networkReachable(), forced == 1);
    }
    // -1 lifts the override and hands the question back to the system.
    headless.setNetworkOverride(-1);
    EXPECT_EQ(headless.networkReachable(), fromTheOs);
}

TEST(UserDataFolderTest, IsCreatedUnderTheUsersDataHome) {
    ScratchFolder scratch;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", scratch.path.c_str(), 1);
    std::string refused;
    const fs::path folder = userDataFolder(refused);
    // The environment belongs to the whole test process, so it is put back before any check. A
    // variable that was unset is removed again, not left as an empty string.
    if (saved) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    // An empty string here means that no folder was turned down on the way.
    EXPECT_EQ(refused, "");
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(folder.string().starts_with(scratch.path.string())) << folder;
    EXPECT_NE(folder.string().back(), '/');
}

}  // namespace
}  // namespace wr
