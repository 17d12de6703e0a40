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
/* Rows Y0 to Y1 (not included) of IMAGE drawn at SCALE into DST ((Y1 - Y0) rows of STRIDE
 * bytes), exactly as those rows of the whole picture, W x H, are drawn: each shape walks its
 * edges through the rows above without filling them. False when out of memory or when the
 * rows are not the picture's. */
int wrSvgDrawRows(NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride, int y0, int y1);

#ifdef __cplusplus
}
#endif

#endif
