#include "room/register.h"

namespace wr {

void registerRoom(Registry& registry) { (void)registry; }

}  // namespace wr
