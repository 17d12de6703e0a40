#pragma once
// The three code locks: the door, the rose and the freezer. Each lock is a close-up with
// a row of dials; a tap turns the tapped dial to its next symbol, then the whole row is
// read and compared with the lock's code. A match shows the unlocked image at once and
// opens the lock a second later. Only the door is saved; the other two are settled by
// their prize items.

#include <memory>
#include <string>
#include <vector>

#include "engine/registry.h"

namespace wr {

class GimmickAction : public Component {
public:
    static constexpr double kUnlockDelay = 1.0;

    struct CodeLock;  // one row of the lock table, in gimmick_action.cpp

    // Each lock's dial operation, its code and its dials' names, from the lock table.
    struct LockCode {
        const char* dialOperation;
        const char* code;
        const char* dialPrefix;
        const char* name;
    };
    static std::vector<LockCode> lockCodes();

    static void describe(Registry& registry);

    void start() override;

    void doorBKBtnClick();
    void roseGKBtnClick();
    void freezGKBtnClick();
    void UnlockDoorGK();
    void UnlockRoseGK();
    void UnlockFreezGK();
    void HintUpdate();

    ObjectRef objGK_door;
    ObjectRef objBtnGK_door;
    ObjectRef objDK_door;
    ObjectRef objImgUP_door02;
    ObjectRef objBtn_mv01;
    ObjectRef objGK_rose;
    ObjectRef objBtnGK_rose;
    ObjectRef objDK_rose;
    ObjectRef objImgUP_rose02;
    ObjectRef objBtnGet_rose01;
    ObjectRef objGK_freez;
    ObjectRef objBtnGK_freez;
    ObjectRef objDK_freez;
    ObjectRef objImgUP_freez02;
    ObjectRef objBtnGet_gingerman01;
    ObjectRef objHintUpdate;
    TextRef txtHintNo;
    ObjectRef objBtnHint11;
    Sprite spr0, spr1, spr2, spr3, spr4;
    std::string strCode;  // the digits read on the last rose or freezer tap
    std::string strEng;   // the letters read on the last door tap
    SoundClip se6btn;
    SoundClip seUnlock;

private:
    void tapDial(const CodeLock& lock);
    ObjectRef tappedDial() const;
    bool turnDial(const CodeLock& lock, const ObjectRef& dial);
    bool readDials(const CodeLock& lock, std::string& reading);
    void match(const CodeLock& lock);
    void unlock(const CodeLock& lock);
    void restore(const CodeLock& lock);

    std::weak_ptr<EventSystem> eventSystem;
    ObjectRef audioSource;
};

}  // namespace wr
