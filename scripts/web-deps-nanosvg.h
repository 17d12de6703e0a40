/* The game's stepwise entry to nanosvg's rasteriser (scripts/web-deps-nanosvg.c), beside
 * nanosvg's own nsvgParse, nsvgRasterize and the rest (nanosvg.h, nanosvgrast.h). */
#ifndef WR_NANOSVG_STEPS_H
#define WR_NANOSVG_STEPS_H

#include "nanosvg.h"
#include "nanosvgrast.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws COUNT shapes of a picture from FROM on into DST (W x H pixels, STRIDE bytes a row,
 * cleared before the first), as nsvgRasterize draws them; returns the shape to go on
 * from, NULL once every shape is drawn. */
NSVGshape* wrSvgRasterizeShapes(NSVGrasterizer* r, NSVGshape* from, int count, float tx, float ty, float scale,
                                unsigned char* dst, int w, int h, int stride);
/* After the last shape: the colours out of their premultiplied form, as nsvgRasterize ends. */
void wrSvgFinish(unsigned char* dst, int w, int h, int stride);

#ifdef __cplusplus
}
#endif

#endif
