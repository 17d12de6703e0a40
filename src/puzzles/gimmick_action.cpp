#include "puzzles/gimmick_action.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "items/hint_marker.h"
#include "progress/keys.h"
#include "progress/progress.h"

namespace wr {

using G = GimmickAction;

// What a lock's dials show and how a tap turns them.
struct Dials {
    int count = 0;
    std::string_view letters{};         // letter dials: the symbols in turn order
    int digits = 0;                     // digit dials: 0 up to digits - 1, then back to 0
    std::vector<Sprite G::*> pictures{};  // digit dials that also show a picture of their digit
};

// The hint a lock reveals when it opens.
struct HintReveal {
    int number = 0;
    ObjectRef G::*button = nullptr;
};

struct GimmickAction::CodeLock {
    Dials dials;
    const char* code;
    std::string G::*reading;  // where the last tap's reading is kept
    const char* matchLog;
    std::vector<ObjectRef G::*> shownAtMatch;
    const char* savedKey;  // null: the lock is not saved
    const char* unlockOperation;
    const char* unlockLog;
    ObjectRef G::*closeUp;
    ObjectRef G::*opener;
    std::vector<ObjectRef G::*> prize;
    HintReveal hint;
};

namespace {

// The door's letters skip the ones its riddle never needs.
const G::CodeLock kDoor{
    .dials = {.count = 5, .letters = "ABCEFHILSTUW"},
    .code = "WITCH",
    .reading = &G::strEng,
    .matchLog = "doorギミック解除!",
    .shownAtMatch = {&G::objDK_door},
    .savedKey = keys::kGkDoor01,
    .unlockOperation = "UnlockDoorGK",
    .unlockLog = "door解除!",
    .closeUp = &G::objGK_door,
    .opener = &G::objBtnGK_door,
    .prize = {&G::objImgUP_door02, &G::objBtn_mv01},
    .hint = {.number = 11, .button = &G::objBtnHint11},
};

const G::CodeLock kRose{
    .dials = {.count = 4, .digits = 10},
    .code = "2041",
    .reading = &G::strCode,
    .matchLog = "2041!",
    .shownAtMatch = {&G::objDK_rose, &G::objImgUP_rose02},
    .savedKey = nullptr,
    .unlockOperation = "UnlockRoseGK",
    .unlockLog = "rose解除!",
    .closeUp = &G::objGK_rose,
    .opener = &G::objBtnGK_rose,
    .prize = {&G::objBtnGet_rose01},
    .hint = {},
};

const G::CodeLock kFreezer{
    .dials = {.count = 4, .digits = 5, .pictures = {&G::spr0, &G::spr1, &G::spr2, &G::spr3, &G::spr4}},
    .code = "1234",
    .reading = &G::strCode,
    .matchLog = "Freez!",
    .shownAtMatch = {&G::objDK_freez, &G::objImgUP_freez02},
    .savedKey = nullptr,
    .unlockOperation = "UnlockFreezGK",
    .unlockLog = "freez解除!",
    .closeUp = &G::objGK_freez,
    .opener = &G::objBtnGK_freez,
    .prize = {&G::objBtnGet_gingerman01},
    .hint = {},
};

const G::CodeLock* const kLocks[] = {&kDoor, &kRose, &kFreezer};

// The three locks share their dials' names; only the open lock's dials are shown, and
// the lookup sees shown objects only.
constexpr const char* kDialPrefix = "ButtonUB (";
std::string dialName(int index) { return kDialPrefix + std::to_string(index) + ")"; }

bool parseDecimal(const std::string& text, int32_t& value) {
    auto n = parseInteger<int32_t>(text);
    if (n) value = *n;
    return n.has_value();
}

}  // namespace

void GimmickAction::describe(Registry& registry) {
    registry.add<GimmickAction>("GimmickAction")
        .field("objGK_door", &G::objGK_door, "the door lock's close-up")
        .field("objBtnGK_door", &G::objBtnGK_door, "the button that opens the door lock")
        .field("objDK_door", &G::objDK_door, "the door lock's unlocked image")
        .field("objImgUP_door02", &G::objImgUP_door02, "the opened door")
        .field("objBtn_mv01", &G::objBtn_mv01, "the way through the opened door")
        .field("objGK_rose", &G::objGK_rose, "the rose lock's close-up")
        .field("objBtnGK_rose", &G::objBtnGK_rose, "the button that opens the rose lock")
        .field("objDK_rose", &G::objDK_rose, "the rose lock's unlocked image")
        .field("objImgUP_rose02", &G::objImgUP_rose02, "image shown with the rose lock's match")
        .field("objBtnGet_rose01", &G::objBtnGet_rose01, "the rose's pickup button")
        .field("objGK_freez", &G::objGK_freez, "the freezer lock's close-up")
        .field("objBtnGK_freez", &G::objBtnGK_freez, "the button that opens the freezer lock")
        .field("objDK_freez", &G::objDK_freez, "the freezer lock's unlocked image")
        .field("objImgUP_freez02", &G::objImgUP_freez02, "image shown with the freezer lock's match")
        .field("objBtnGet_gingerman01", &G::objBtnGet_gingerman01, "the gingerbread man's pickup button")
        .field("objHintUpdate", &G::objHintUpdate, "the new-hint marker")
        .field("txtHintNo", &G::txtHintNo, "the hint number label")
        .field("objBtnHint11", &G::objBtnHint11, "hint button 11")
        .field("spr0", &G::spr0, "freezer dial picture of 0")
        .field("spr1", &G::spr1, "freezer dial picture of 1")
        .field("spr2", &G::spr2, "freezer dial picture of 2")
        .field("spr3", &G::spr3, "freezer dial picture of 3")
        .field("spr4", &G::spr4, "freezer dial picture of 4")
        .state("strCode", &G::strCode, "digits read on the last rose or freezer tap")
        .state("strEng", &G::strEng, "letters read on the last door tap")
        .state("audioSource", &G::audioSource, "the sound source of this object, found at start")
        .field("se6btn", &G::se6btn, "played on every dial tap")
        .field("seUnlock", &G::seUnlock, "played at every match")
        .op("doorBKBtnClick", &G::doorBKBtnClick, "turns the tapped door dial and tests the code")
        .op("roseGKBtnClick", &G::roseGKBtnClick, "turns the tapped rose dial and tests the code")
        .op("freezGKBtnClick", &G::freezGKBtnClick, "turns the tapped freezer dial and tests the code")
        .op("UnlockDoorGK", &G::UnlockDoorGK, "opens the door, a second after its match")
        .op("UnlockRoseGK", &G::UnlockRoseGK, "opens the rose lock, a second after its match")
        .op("UnlockFreezGK", &G::UnlockFreezGK, "opens the freezer lock, a second after its match")
        .op("HintUpdate", &G::HintUpdate, "shows the new-hint marker");
}

// Runs after the item restore (the game's execution order): the item restore shows the
// door lock's button once the apple is used, and an opened door must hide it again.
void GimmickAction::start() {
    eventSystem = findComponent<EventSystem>("EventSystem");
    audioSource = self();
    for (const CodeLock* lock : kLocks) restore(*lock);
}

std::vector<GimmickAction::LockCode> GimmickAction::lockCodes() {
    return {{"doorBKBtnClick", kDoor.code, kDialPrefix, "door"},
            {"roseGKBtnClick", kRose.code, kDialPrefix, "rose"},
            {"freezGKBtnClick", kFreezer.code, kDialPrefix, "freezer"}};
}

void GimmickAction::doorBKBtnClick() { tapDial(kDoor); }
void GimmickAction::roseGKBtnClick() { tapDial(kRose); }
void GimmickAction::freezGKBtnClick() { tapDial(kFreezer); }
void GimmickAction::UnlockDoorGK() { unlock(kDoor); }
void GimmickAction::UnlockRoseGK() { unlock(kRose); }
void GimmickAction::UnlockFreezGK() { unlock(kFreezer); }
void GimmickAction::HintUpdate() { hint_marker::show(objHintUpdate); }

// Every tap is heard, even one that turns nothing. The row is read only after the tapped
// dial has turned, so the code can form on whichever dial the player sets last.
void GimmickAction::tapDial(const CodeLock& lock) {
    audioSource.playOneShot(se6btn);
    const ObjectRef dial = tappedDial();
    if (!dial) return;
    if (!turnDial(lock, dial)) return;
    std::string& reading = this->*lock.reading;
    if (!readDials(lock, reading)) return;
    if (reading == lock.code) match(lock);
}

// No event system, or no button selected (an operation run by a script or a delayed
// call): there is no dial to turn.
ObjectRef GimmickAction::tappedDial() const {
    auto events = eventSystem.lock();
    return events ? events->currentSelectedGameObject() : ObjectRef{};
}

bool GimmickAction::turnDial(const CodeLock& lock, const ObjectRef& dial) {
    const Dials& dials = lock.dials;
    const std::string label = dial.text();
    if (!dials.letters.empty()) {
        // A label that is not one of the letters starts the dial over at the first.
        const size_t at = dials.letters.find(label);
        const size_t next = at == std::string_view::npos || at + 1 == dials.letters.size() ? 0 : at + 1;
        dial.setText(std::string(1, dials.letters[next]));
        return true;
    }

    int32_t shown = 0;
    if (!parseDecimal(label, shown)) return false;
    const int64_t next = int64_t{shown} + 1;  // wide enough for the largest label
    auto showPicture = [&](int64_t digit) {
        if (digit >= 0 && digit < static_cast<int64_t>(dials.pictures.size()))
            dial.setSprite(this->*dials.pictures[static_cast<size_t>(digit)]);
    };
    dial.setText(std::to_string(next));
    showPicture(next);
    log().info(dial.name());
    if (next == dials.digits) {
        dial.setText("0");
        showPicture(0);
    }
    return true;
}

// A dial missing from the shown objects ends the reading there: a half-read row is no
// code, so nothing is compared and nothing logged.
bool GimmickAction::readDials(const CodeLock& lock, std::string& reading) {
    reading.clear();
    for (int i = 0; i < lock.dials.count; ++i) {
        const ObjectRef dial = find(dialName(i));
        if (!dial) return false;
        reading += dial.text();
    }
    log().info("解除コード: " + reading);
    return true;
}

// The door's flag is written at the match, not at the unlock: leaving the scene within
// that second must not lose a solved lock.
void GimmickAction::match(const CodeLock& lock) {
    log().info(lock.matchLog);
    audioSource.playOneShot(seUnlock);
    for (auto shown : lock.shownAtMatch) (this->*shown).show();
    if (lock.savedKey) progress::record(store(), {{lock.savedKey, keys::kDone}});
    invoke(lock.unlockOperation, kUnlockDelay);
}

void GimmickAction::unlock(const CodeLock& lock) {
    log().info(lock.unlockLog);
    (this->*lock.closeUp).hide();
    (this->*lock.opener).hide();
    for (auto prize : lock.prize) (this->*prize).show();
    if (lock.hint.button) {
        txtHintNo.setText(std::to_string(lock.hint.number));
        (this->*lock.hint.button).show();
        hint_marker::showAfterTheFade(*this, "HintUpdate");
    }
}

// A saved lock comes back open, without the moment of opening: the hint label and the
// new-hint marker stay as the hint panel left them.
void GimmickAction::restore(const CodeLock& lock) {
    if (!lock.savedKey || store().readInt(lock.savedKey) != keys::kDone) return;
    for (auto prize : lock.prize) (this->*prize).show();
    (this->*lock.opener).hide();
    if (lock.hint.button) (this->*lock.hint.button).show();
}

}  // namespace wr
