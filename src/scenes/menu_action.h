#pragma once
// The in-game menu: two panels and the two ways back to the title, with the progress
// kept or wiped. Whether a panel is open is simply whether its object is shown.

#include "engine/registry.h"

namespace wr {

class MenuAction : public Component {
public:
    static void describe(Registry& registry);

    void MenuOpen();
    void MenuClose();
    void RestaOpen();
    void RestaClose();
    void HomeBack();
    void ReStart();

    ObjectRef objPanelMenu;
    ObjectRef objPanelResta;
};

}  // namespace wr
