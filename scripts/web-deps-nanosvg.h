/* The game's way through nanosvg's rasteriser (scripts/web-deps-nanosvg.c), beside
 * nanosvg's own nsvgParse, nsvgRasterize and the rest (nanosvg.h, nanosvgrast.h). */
#ifndef WR_NANOSVG_STEPS_H
#define WR_NANOSVG_STEPS_H

#include "nanosvg.h"
#include "nanosvgrast.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WRsvgSteps WRsvgSteps;

/* IMAGE to be drawn at SCALE into DST (W x H pixels, STRIDE bytes a row, all clear), in
 * steps; IMAGE must outlive them. NULL when out of memory. */
WRsvgSteps* wrSvgStepsBegin(NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride);
/* About ROWS rows' worth more of the picture; true once it is whole, exactly as
 * nsvgRasterize draws it. */
int wrSvgStepsRun(WRsvgSteps* steps, int rows);
void wrSvgStepsEnd(WRsvgSteps* steps);

#ifdef __cplusplus
}
#endif

#endif
