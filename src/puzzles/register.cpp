#include "puzzles/register.h"

namespace wr {

void registerPuzzles(Registry& registry) { (void)registry; }

}  // namespace wr
