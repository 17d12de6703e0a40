/*
 * Passes one registry to the describe function of each scene component listed below; a new
 * component needs its line here, or this call leaves its fields and operations unregistered.
 */
#include "scenes/register.h"

#include "scenes/end_action.h"
#include "scenes/game_keys.h"
#include "scenes/language_switch.h"
#include "scenes/menu_action.h"
#include "scenes/safe_area_bounds.h"
#include "scenes/social.h"
#include "scenes/sound_switch.h"
#include "scenes/title_action.h"

namespace wr {

void registerScenes(Registry& registry) {
    TitleAction::describe(registry);
    MenuAction::describe(registry);
    EndAction::describe(registry);
    SocialC::describe(registry);
    SafeAreaBounds::describe(registry);
    GameKeys::describe(registry);
    SoundSwitch::describe(registry);
    LanguageSwitch::describe(registry);
}

}  // namespace wr
