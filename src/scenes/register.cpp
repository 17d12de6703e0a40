#include "scenes/register.h"

namespace wr {

void registerScenes(Registry& registry) { (void)registry; }

}  // namespace wr
