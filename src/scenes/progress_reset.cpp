/*
 * Empties the progress store, saves it and logs the reset.
 */
#include "scenes/progress_reset.h"

#include <string>

namespace wr {

void wipeProgress(ProgressStore& store, Log& log) {
    store.clearAll();
    store.save();
    log.info(std::string(kProgressResetLine));
}

}  // namespace wr
