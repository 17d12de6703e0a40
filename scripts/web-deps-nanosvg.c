/* The SVG rasteriser of the browser build: nanosvg from Debian's SDL_image source, compiled
 * as SDL_image compiles it in IMG_svg.c (its C runtime mapped onto SDL's, by the lines of
 * IMG_svg.c that scripts/web-deps copies into sdl_runtime.h), so that the pixels come out
 * as IMG_LoadSizedSVG_RW's do, with its functions exported rather than static, and one
 * entry of the game's own: a picture drawn a few shapes at a time, so that a large one
 * can be spread over the spare time of several frames. */
#include "SDL.h"

#include "sdl_runtime.h"

#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"

/* nsvgRasterize's own loop over the shapes, from FROM on and COUNT of them, into pixels
 * that are already clear: what it draws of each shape, and in what order, is the same. */
NSVGshape* wrSvgRasterizeShapes(NSVGrasterizer* r, NSVGshape* from, int count, float tx, float ty, float scale,
                                unsigned char* dst, int w, int h, int stride)
{
	NSVGshape* shape;
	NSVGedge* e;
	NSVGcachedPaint cache;
	int i;

	r->bitmap = dst;
	r->width = w;
	r->height = h;
	r->stride = stride;
	if (w > r->cscanline) {
		r->cscanline = w;
		r->scanline = (unsigned char*)realloc(r->scanline, w);
		if (r->scanline == NULL) return NULL;
	}
	for (shape = from; shape != NULL && count > 0; shape = shape->next, --count) {
		if (!(shape->flags & NSVG_FLAGS_VISIBLE))
			continue;
		if (shape->fill.type != NSVG_PAINT_NONE) {
			nsvg__resetPool(r);
			r->freelist = NULL;
			r->nedges = 0;
			nsvg__flattenShape(r, shape, scale);
			for (i = 0; i < r->nedges; i++) {
				e = &r->edges[i];
				e->x0 = tx + e->x0;
				e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
				e->x1 = tx + e->x1;
				e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
			}
			if (r->nedges != 0)
				qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
			nsvg__initPaint(&cache, &shape->fill, shape->opacity);
			nsvg__rasterizeSortedEdges(r, tx, ty, scale, &cache, shape->fillRule);
		}
		if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f) {
			nsvg__resetPool(r);
			r->freelist = NULL;
			r->nedges = 0;
			nsvg__flattenShapeStroke(r, shape, scale);
			for (i = 0; i < r->nedges; i++) {
				e = &r->edges[i];
				e->x0 = tx + e->x0;
				e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
				e->x1 = tx + e->x1;
				e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
			}
			if (r->nedges != 0)
				qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
			nsvg__initPaint(&cache, &shape->stroke, shape->opacity);
			nsvg__rasterizeSortedEdges(r, tx, ty, scale, &cache, NSVG_FILLRULE_NONZERO);
		}
	}
	r->bitmap = NULL;
	r->width = 0;
	r->height = 0;
	r->stride = 0;
	return shape;
}

void wrSvgFinish(unsigned char* dst, int w, int h, int stride)
{
	nsvg__unpremultiplyAlpha(dst, w, h, stride);
}
