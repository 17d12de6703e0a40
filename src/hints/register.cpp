#include "hints/register.h"

namespace wr {

void registerHints(Registry& registry) { (void)registry; }

}  // namespace wr
