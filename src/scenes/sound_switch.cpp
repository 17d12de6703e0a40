/*
 * Keeps one flag and pushes it out to the audio, the settings and the picture. The flag is read
 * from the audio once, at creation; after that each toggle flips it and writes it outward.
 * Whatever changes it must call showState() afterwards, or the picture and words fall behind.
 */
#include "scenes/sound_switch.h"

namespace wr {

void SoundSwitch::describe(Registry& registry) {
    registry.add<SoundSwitch>("SoundSwitch")
        .field("objIcon", &SoundSwitch::objIcon, "the switch's picture")
        .field("sprOn", &SoundSwitch::sprOn, "its picture while the sound is on")
        .field("sprOff", &SoundSwitch::sprOff, "its picture while the sound is off")
        .field("txtLabel", &SoundSwitch::txtLabel, "optional: the switch's words")
        .field("strOn", &SoundSwitch::strOn, "the words while the sound is on")
        .playerText()
        .field("strOff", &SoundSwitch::strOff, "the words while the sound is off")
        .playerText()
        .state("soundOn", &SoundSwitch::soundOn, "whether the sound is on")
        .op("Toggle", &SoundSwitch::Toggle, "turns every sound off, or on again");
}

// The audio knows best: the settings as read at start, or --mute.
void SoundSwitch::created() {
    const Audio* audio = services().audio;
    // Without an audio service the switch starts as off.
    soundOn = audio && !audio->muted();
    showState();
}

void SoundSwitch::Toggle() {
    soundOn = !soundOn;
    if (Audio* audio = services().audio) audio->setMuted(!soundOn);
    Settings* settings = services().settings;
    // False both when there are no settings and when they refuse the value. The audio has already
    // changed by then, so only the log line differs.
    const bool kept = settings && settings->setSoundOn(soundOn);
    log().info(std::string(soundOn ? "sound: on" : "sound: off") +
               (kept ? ", kept in the settings" : ", for this run only: the settings could not keep it"));
    showState();
}

void SoundSwitch::showState() {
    objIcon.setSprite(soundOn ? sprOn : sprOff);
    if (txtLabel) txtLabel.setText(soundOn ? strOn : strOff);
}

}  // namespace wr
