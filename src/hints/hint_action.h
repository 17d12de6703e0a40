#pragma once
// The hint panel: the prompt, the 32 hint texts, and the rewarded video that unlocks one.

#include <array>
#include <memory>
#include <string>

#include "engine/component.h"

namespace wr {

class AdRewardManagement;

class HintAction : public Component {
public:
    static constexpr int kHints = 32;
    static constexpr const char* kPrompt = playerText("動画を視聴して\nヒントを見ますか？");
    // Written over the prompt when a hint is asked for and no video is ready to show.
    static constexpr const char* kVideoNotReady =
        playerText("動画の準備中です。しばらくしてからもう一度お試しください。");

    ObjectRef objPanelHint;
    ObjectRef objPanelHintStr;
    TextRef objTextHint;
    TextRef objTextMesse;
    // strHint01 ... strHint32: the text of hint N is strHint[N - 1].
    std::array<std::string, kHints> strHint;

    void start() override;
    void HintOpen();
    void HintClose();
    void HintPlay(int hintNo);
    void RewardPlay();
    void HintSet(std::string hintName);

private:
    // Asks for the video; without one ready, tells the player so instead of doing nothing.
    void playVideo();
    std::weak_ptr<AdRewardManagement> adRewardManagement;
};

}  // namespace wr
