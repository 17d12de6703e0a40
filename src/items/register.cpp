#include "items/register.h"

namespace wr {

void registerItems(Registry& registry) { (void)registry; }

}  // namespace wr
