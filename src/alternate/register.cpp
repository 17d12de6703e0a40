#include "alternate/register.h"

namespace wr {

void registerAlternate(Registry& registry) { (void)registry; }

}  // namespace wr
