#include "game/explore_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/engine.h"
#include "items/item_action.h"
#include "items/item_tables.h"
#include "progress/keys.h"
#include "puzzles/gimmick_action.h"
#include "qa/dump.h"
#include "scenes/scene_names.h"

namespace wr {

namespace {

// The scene objects a component's fields of the given names are bound to, on every live
// component of TYPE; every object field when NAMES is empty.
std::vector<ObjectRef> boundObjects(Engine& engine, const std::string& type, const std::vector<std::string>& names,
                                    const std::vector<std::string>& except = {}) {
    std::vector<ObjectRef> out;
    const ComponentType* info = engine.registry().find(type);
    if (!info) return out;
    for (Component* c : engine.components()) {
        if (c->typeName() != type) continue;
        for (const FieldInfo& f : info->fields) {
            if (f.kind != FieldKind::Object) continue;
            if (!names.empty() && std::find(names.begin(), names.end(), f.name) == names.end()) continue;
            if (std::find(except.begin(), except.end(), f.name) != except.end()) continue;
            if (ObjectRef& ref = f.in<ObjectRef>(*c)) out.push_back(ref);
        }
    }
    return out;
}

std::vector<ObjectRef> viewObjects(Engine& engine) {
    // The close-ups, the second room's walls and the turn and back buttons; the four wall
    // panels; the item panel that a pickup opens over the view.
    auto out = boundObjects(engine, "FocusAction", {}, {"objHintUpdate", "objImg_Fade"});
    for (const char* carousel : {"ChangeAction", "ChangeActionF"}) {
        auto panels = boundObjects(engine, carousel, {"objPanel0", "objPanel1", "objPanel2", "objPanel3"});
        out.insert(out.end(), panels.begin(), panels.end());
    }
    for (const char* type : {"ItemAction", "ItemInfoAction"}) {
        auto panel = boundObjects(engine, type, {"objPanelItem"});
        out.insert(out.end(), panel.begin(), panel.end());
    }
    return out;
}

std::vector<std::string> tableObjects(Engine& engine) {
    std::vector<std::string> names;
    ItemAction* items = nullptr;
    for (Component* c : engine.components())
        if (c->typeName() == "ItemAction") items = static_cast<ItemAction*>(c);
    if (items) {
        auto add = [&](ObjectField member) {
            if (member && (items->*member)) names.push_back((items->*member).name());
        };
        auto addSteps = [&](const std::vector<ItemAction::Step>& steps) {
            for (const ItemAction::Step& s : steps)
                if (s.op == ItemAction::Step::Op::Show || s.op == ItemAction::Step::Op::ShowIf ||
                    s.op == ItemAction::Step::Op::ShowIfStored)
                    add(s.object);
        };
        for (const PickupRow& r : pickupRows())
            for (ObjectField f : r.show) add(f);
        for (const PlacementRow& r : placementRows()) addSteps(r.steps);
        for (const TapRow& r : tapRows()) addSteps(r.steps);
        for (const auto* rows : {&heldReplayRows(), &usedReplayRows()})
            for (const ReplayRow& r : *rows) {
                for (ObjectField f : r.show) add(f);
                addSteps(r.then);
            }
        for (const FlagReplayRow& r : flagReplayRows()) addSteps(r.steps);
    }
    // What the locks show when they open.
    for (const ObjectRef& o :
         boundObjects(engine, "GimmickAction",
                      {"objDK_door", "objImgUP_door02", "objBtn_mv01", "objDK_rose", "objImgUP_rose02",
                       "objBtnGet_rose01", "objDK_freez", "objImgUP_freez02", "objBtnGet_gingerman01"}))
        names.push_back(o.name());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// An item that comes back after it was used up, or that the bar holds twice, was handed
// out twice: a lock's prize taken again, say.
std::string fault(const std::map<std::string, int32_t>& before, const std::map<std::string, int32_t>& after,
                  const std::vector<std::string>& bar) {
    for (const char* key : keys::kMainItems) {
        auto was = before.find(key);
        auto now = after.find(key);
        if (was != before.end() && was->second == keys::kUsed && now != after.end() && now->second == keys::kHeld)
            return std::string(key) + " is taken again after it was used up";
    }
    for (size_t i = 0; i < bar.size(); ++i)
        if (std::count(bar.begin(), bar.end(), bar[i]) > 1) return bar[i] + " is in the bar twice";
    return {};
}

// The items' names as the hints call them.
const std::map<std::string, std::string>& itemNames() {
    static const std::map<std::string, std::string> names = {
        {keys::kBacket01, "水のバケツ"},
        {keys::kFlask01, "フラスコ"},
        {keys::kOkasi01, "お菓子"},
        {keys::kSkal01, "ガイコツ"},
        {keys::kSkalobj01, "ガイコツのろうそく"},
        {keys::kApple01, "リンゴ"},
        {keys::kHoki01, "ほうき"},
        {keys::kBacket02, "からのバケツ"},
        {keys::kSissor01, "ハサミ"},
        {keys::kBoo01, "棒"},
        {keys::kTaba01, "ほうきの穂"},
        {keys::kBrash01, "ブラシ"},
        {keys::kDeckbrash01, "デッキブラシ"},
        {keys::kWand01, "魔法の杖"},
        {keys::kBacket03, "水の入ったバケツ"},
        {keys::kApple02, "銀のリンゴ"},
        {keys::kApple03, "金色のリンゴ"},
        {keys::kRose01, "バラ"},
        {keys::kMadosho01, "魔導書"},
        {keys::kGingerman01, "ジンジャーマン"},
        {keys::kKey01, "ネコのカギ"},
    };
    return names;
}

std::string itemName(const std::string& key) {
    auto it = itemNames().find(key);
    return it == itemNames().end() ? key : it->second;
}

// Steps that are not an item's: what the player does there.
const std::map<std::string, std::string>& stepNames() {
    static const std::map<std::string, std::string> names = {
        {"lock door", "扉のカギ WITCH"},
        {"lock rose", "バラの箱のカギ 2041"},
        {"lock freezer", "冷凍庫のカギ 1234"},
        {"tap objBtnTap_maze", "鍋をかき混ぜる"},
        {"tap objBtnTap_maze02", "鍋をもう一度かき混ぜる"},
        {"tap objBtnTap_okasi", "かぼちゃにお菓子"},
        {"tap objBtnTap_deckbrash", "床をこする"},
        {"wait for objBtn_gingerman_ani01", "ジンジャーマンが目覚める"},
        {"tap objGingerman_02", "ジンジャーマンをタップ"},
        {"tap objGingerman_03", "ジンジャーマンを見送る"},
    };
    return names;
}

std::string stepName(const ExploreStep& step) {
    auto named = stepNames().find(step.id);
    if (named != stepNames().end()) return named->second;
    if (step.kind == "pickup") return itemName(step.item) + "を手に入れる";
    if (step.kind == "place") return itemName(step.item) + "を使う";
    if (step.kind == "combine") return itemName(step.item) + "と" + itemName(step.label) + "を組み合わせる";
    if (step.kind == "ending") return "外へ出る (エンディング)";
    return step.id;
}

// A hint's frame is titled with the first line of its text.
std::string hintTitle(Engine& engine, int hint) {
    char field[16];
    std::snprintf(field, sizeof field, "strHint%02d", hint);
    for (Component* c : engine.components()) {
        if (c->typeName() != "HintAction") continue;
        std::string text;
        if (readField(engine, *c, field, text))
            return "ヒント" + std::to_string(hint) + ": " + text.substr(0, text.find('\n'));
    }
    return "ヒント" + std::to_string(hint);
}

ExploreRules makeRules() {
    ExploreRules r;
    r.scene = scene_names::kGame;
    r.endingScene = scene_names::kEnd;
    // The title's start button: a cover, and the game scene a second later.
    r.fromTitle = {"tap btnStart", "wait 1.1"};
    r.navigation = {{"ChangeAction", "LeftChange"},  {"ChangeAction", "RightChange"},
                    {"ChangeActionF", "LeftChange"}, {"ChangeActionF", "RightChange"},
                    {"FocusAction", "FocusChange"},  {"FocusAction", "FocusDown"},
                    {"FocusAction", "RoomChange"},   {"ItemInfoAction", "ClosePanelItem"}};
    // Hints, the menu, sharing, sounds and the rings on the tappable spots change nothing of
    // the puzzle (the menu's restart wipes the save, which an empty save's exploration has
    // covered).
    r.outside = {{"HintAction", "HintOpen"},   {"HintAction", "HintClose"},  {"HintAction", "HintPlay"},
                 {"HintAction", "RewardPlay"}, {"HintAction", "HintSet"},    {"MenuAction", "MenuOpen"},
                 {"MenuAction", "MenuClose"},  {"MenuAction", "HomeBack"},   {"MenuAction", "ReStart"},
                 {"MenuAction", "RestaOpen"},  {"MenuAction", "RestaClose"}, {"ReviewManager", "RequestReview"},
                 {"SocialC", "OnShare"},       {"FocusAction", "Billbreak"}, {"UiActions", "Hide"},
                 {"UiActions", "Show"},        {"UiActions", "Toggle"},      {"SpotRings", "ShowSpots"},
                 {"SoundSwitch", "Toggle"},    {"LanguageSwitch", "Choose"}};
    r.usesSelection = {{"ItemAction", "ItemSet"}};
    // A spot takes the one item its placement row expects, and nothing else.
    r.accepts = [](const std::string& op, const std::string& argument, const std::string& item) {
        if (op != "ItemSet") return true;
        for (const PlacementRow& row : placementRows())
            if (std::to_string(row.number) == argument) return item == row.expects;
        return false;
    };
    r.selectSlot = {"ItemAction", "ItemClick"};
    r.combine = {"ItemInfoAction", "UseItem"};
    r.emptySlotSprite = "item_box";
    r.selectionField = {"ItemList", "selectedItemId"};
    for (const GimmickAction::LockCode& lock : GimmickAction::lockCodes())
        r.locks.push_back({{"GimmickAction", lock.dialOperation}, lock.code, lock.dialPrefix, lock.name});
    r.viewTypes = {"ChangeAction", "ChangeActionF", "FocusAction"};
    r.viewObjects = viewObjects;
    // The newest hint's number and marker, the fade, and the item panel's picture tell the
    // player something; what can happen next does not depend on them.
    r.presentation = {"txtHintNo", "objHintUpdate", "objImg_Fade", "objImgItem"};
    // The restore's cached item states are read from the store again at every scene start,
    // and the two that placements use are read again by them; a lock's reading is only logged.
    for (const CachedValue& v : cachedItems()) r.ignoredFields.push_back({"ItemAction", v.field});
    for (const CachedValue& v : cachedFlags()) r.ignoredFields.push_back({"ItemAction", v.field});
    r.ignoredFields.push_back({"GimmickAction", "strCode"});
    r.ignoredFields.push_back({"GimmickAction", "strEng"});
    for (const char* key : keys::kMainItems) {
        r.progressKeys.push_back(key);
        r.itemKeys.push_back(key);
    }
    for (const char* flag : {keys::kTapDeckbrash, keys::kSetWand01_3, keys::kGkDoor01}) r.progressKeys.push_back(flag);
    r.tableObjects = tableObjects;
    r.hintLabel = "txtHintNo";
    r.stepName = stepName;
    r.hintTitle = hintTitle;
    r.fault = fault;
    return r;
}

}  // namespace

const ExploreRules& gameExploreRules() {
    static const ExploreRules rules = makeRules();
    return rules;
}

}  // namespace wr
