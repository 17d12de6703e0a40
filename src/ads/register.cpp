#include "ads/register.h"

namespace wr {

void registerAds(Registry& registry) { (void)registry; }

}  // namespace wr
