#pragma once
// Every text the game can show, for the tests and tools that lay them all out: each
// text's value in the scene files, the hint texts, the hint panel's own lines and the
// simulated ads' texts. Sorted, each once.

#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hints/hint_action.h"
#include "sim/sim_ads.h"

namespace wr::testing {

// Text values ("text = { value = ... }") and hint texts ("strHint01 = ...") anywhere in NODE.
inline void collectSceneTexts(const toml::node& node, std::set<std::string>& texts) {
    if (const toml::table* table = node.as_table()) {
        for (const auto& [key, value] : *table) {
            if (key.str() == "text")
                if (const toml::table* text = value.as_table())
                    if (auto shown = (*text)["value"].value<std::string>()) texts.insert(*shown);
            if (key.str().starts_with("strHint"))
                if (auto hint = value.value<std::string>()) texts.insert(*hint);
            collectSceneTexts(value, texts);
        }
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& element : *array) collectSceneTexts(element, texts);
    }
}

inline std::vector<std::string> gameTexts(const std::filesystem::path& assets) {
    std::set<std::string> texts;
    for (const auto& file : std::filesystem::recursive_directory_iterator(assets / "scenes"))
        if (file.path().extension() == ".toml") collectSceneTexts(toml::parse_file(file.path().string()), texts);
    texts.insert(HintAction::kPrompt);
    texts.insert(HintAction::kVideoNotReady);
    // The ad overlay's countdown over a rewarded video and its covers' words
    // (sim/ad_overlay.cpp), for every second of the countdown.
    const int seconds = static_cast<int>(std::ceil(SimAdSettings{}.rewardSeconds));
    for (int left = 1; left <= seconds; ++left) texts.insert("報酬まであと " + std::to_string(left) + " 秒");
    texts.insert("報酬を獲得しました");
    texts.insert("広告");
    texts.erase("");
    return {texts.begin(), texts.end()};
}

}  // namespace wr::testing
