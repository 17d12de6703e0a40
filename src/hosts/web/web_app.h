#pragma once
// The browser host's way in: the game started in the page, which plays it from then on.

#include <string>
#include <vector>

namespace wr {

class Registry;

// Starts the game with ARGS, the options the page (web/index.html) makes of the address's
// ?save=, ?ads= and ?scene=, and the components of REGISTRY, which must live as long as
// the page. Frames come from the page's animation frames once this returns. Returns the
// exit status: 2 when the game cannot start, which the page is told.
int startInPage(const std::vector<std::string>& args, const Registry& registry);

}  // namespace wr
