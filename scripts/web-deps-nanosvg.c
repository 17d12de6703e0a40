/* The SVG rasteriser of the browser build: nanosvg from Debian's SDL_image source, compiled
 * as SDL_image compiles it in IMG_svg.c (its C runtime mapped onto SDL's, by the lines of
 * IMG_svg.c that scripts/web-deps copies into sdl_runtime.h), with its functions exported
 * rather than static, and the game's own way through it: a picture drawn a few rows at a
 * time, so that a large one can be spread over the spare time of several frames.
 *
 * The steps do what nsvgRasterize does, in its order and with its own helpers, so that
 * the pixels are the same: each shape's fill and then its stroke, row after row, and at
 * the end its two passes out of premultiplied colours. They only keep the rasteriser's
 * state between calls (the edges of the shape at hand, the active ones and the row), and
 * pass over the rows where a shape has nothing, which nsvgRasterize walks through. The
 * pixels must be clear at the start (SDL clears a picture it makes). */
#include "SDL.h"

#include "sdl_runtime.h"

#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"
#undef NANOSVG_IMPLEMENTATION
#undef NANOSVGRAST_IMPLEMENTATION

#include "wr_nanosvg_steps.h"

struct WRsvgSteps {
	NSVGrasterizer* r;
	NSVGshape* shape;      /* the shape at hand; NULL once all are drawn */
	int part;              /* 0: its fill, 1: its stroke */
	int edgesMade;         /* the part's edges are made and sorted */
	int y, e;              /* the next row, the next edge to take in */
	NSVGactiveEdge* active;
	NSVGcachedPaint cache;
	char fillRule;
	float scale;
	unsigned char* dst;
	int w, h, stride;
	int pass;              /* after the shapes: 1 unpremultiply, 2 defringe, 3 done */
	int passY;
	/* A band of the picture (wrSvgDrawRows): dst holds rows top on; the shapes fill rows
	 * fillFrom to fillTo (not included) and only walk their edges through those above;
	 * the first pass takes rows fillFrom to fillTo and the second rows from to to. The
	 * whole picture: all of them 0 and h. */
	int top, fillFrom, fillTo, from, to;
};

WRsvgSteps* wrSvgStepsBegin(NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride)
{
	WRsvgSteps* s = (WRsvgSteps*)calloc(1, sizeof(WRsvgSteps));
	if (s == NULL) return NULL;
	s->r = nsvgCreateRasterizer();
	if (s->r == NULL) { free(s); return NULL; }
	s->r->cscanline = w;
	s->r->scanline = (unsigned char*)malloc(w);
	if (s->r->scanline == NULL) { nsvgDeleteRasterizer(s->r); free(s); return NULL; }
	s->shape = image->shapes;
	s->scale = scale;
	s->dst = dst;
	s->w = w;
	s->h = h;
	s->stride = stride;
	s->fillTo = s->to = h;
	return s;
}

void wrSvgStepsEnd(WRsvgSteps* s)
{
	if (s == NULL) return;
	nsvgDeleteRasterizer(s->r);
	free(s);
}

/* The edges of the part at hand, as nsvgRasterize makes them; false when it draws nothing. */
static int wr__makeEdges(WRsvgSteps* s)
{
	NSVGrasterizer* r = s->r;
	NSVGshape* shape = s->shape;
	NSVGedge* e;
	int i;
	if (!(shape->flags & NSVG_FLAGS_VISIBLE)) return 0;
	if (s->part == 0 && shape->fill.type == NSVG_PAINT_NONE) return 0;
	if (s->part == 1 && !(shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * s->scale) > 0.01f)) return 0;
	nsvg__resetPool(r);
	r->freelist = NULL;
	r->nedges = 0;
	if (s->part == 0) nsvg__flattenShape(r, shape, s->scale);
	else nsvg__flattenShapeStroke(r, shape, s->scale);
	for (i = 0; i < r->nedges; i++) {
		e = &r->edges[i];
		e->x0 = 0.0f + e->x0;
		e->y0 = (0.0f + e->y0) * NSVG__SUBSAMPLES;
		e->x1 = 0.0f + e->x1;
		e->y1 = (0.0f + e->y1) * NSVG__SUBSAMPLES;
	}
	if (r->nedges != 0)
		qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
	if (s->part == 0) {
		nsvg__initPaint(&s->cache, &shape->fill, shape->opacity);
		s->fillRule = shape->fillRule;
	} else {
		nsvg__initPaint(&s->cache, &shape->stroke, shape->opacity);
		s->fillRule = NSVG_FILLRULE_NONZERO;
	}
	s->y = 0;
	s->e = 0;
	s->active = NULL;
	return 1;
}

/* nsvg__rasterizeSortedEdges for the part at hand, from row s->y on, for ROWS rows at the
 * most; true when the part is done. Its state is held in locals while it runs, as in
 * nanosvg's own loop, and put back at the end. */
static int wr__rows(WRsvgSteps* s, int* rowsLeft)
{
	NSVGrasterizer* r = s->r;
	NSVGactiveEdge *active = s->active;
	int e = s->e, y = s->y, rows = *rowsLeft, done = 0;
	int maxWeight = (255 / NSVG__SUBSAMPLES);
	int xmin, xmax, sub;
	for (; y < s->fillTo && rows > 0; y++, rows--) {
		int fills;
		if (active == NULL) {
			/* Nothing drawn in this row, nor in those above the next edge: none of them
			 * changes a pixel or the rasteriser's state. */
			int first;
			if (e >= r->nedges) { done = 1; break; }
			first = (int)((r->edges[e].y0 - 4.5f) / NSVG__SUBSAMPLES) - 1;
			if (first >= s->fillTo) { done = 1; break; }
			if (first > y) y = first;
		}
		/* Above a band, the edges are walked as the whole picture walks them, and nothing
		 * is filled. */
		fills = y >= s->fillFrom;
		if (fills) memset(r->scanline, 0, r->width);
		xmin = r->width;
		xmax = 0;
		for (sub = 0; sub < NSVG__SUBSAMPLES; ++sub) {
			float scany = (float)(y*NSVG__SUBSAMPLES + sub) + 0.5f;
			NSVGactiveEdge **step = &active;
			while (*step) {
				NSVGactiveEdge *z = *step;
				if (z->ey <= scany) {
					*step = z->next;
					nsvg__freeActive(r, z);
				} else {
					z->x += z->dx;
					step = &((*step)->next);
				}
			}
			for (;;) {
				int changed = 0;
				step = &active;
				while (*step && (*step)->next) {
					if ((*step)->x > (*step)->next->x) {
						NSVGactiveEdge* t = *step;
						NSVGactiveEdge* q = t->next;
						t->next = q->next;
						q->next = t;
						*step = q;
						changed = 1;
					}
					step = &(*step)->next;
				}
				if (!changed) break;
			}
			while (e < r->nedges && r->edges[e].y0 <= scany) {
				if (r->edges[e].y1 > scany) {
					NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[e], scany);
					if (z == NULL) break;
					if (active == NULL) {
						active = z;
					} else if (z->x < active->x) {
						z->next = active;
						active = z;
					} else {
						NSVGactiveEdge* p = active;
						while (p->next && p->next->x < z->x)
							p = p->next;
						z->next = p->next;
						p->next = z;
					}
				}
				e++;
			}
			if (active != NULL && fills)
				nsvg__fillActiveEdges(r->scanline, r->width, active, maxWeight, &xmin, &xmax, s->fillRule);
		}
		if (xmin < 0) xmin = 0;
		if (xmax > r->width-1) xmax = r->width-1;
		if (fills && xmin <= xmax)
			nsvg__scanlineSolid(&r->bitmap[(y - s->top) * r->stride] + xmin*4, xmax-xmin+1, &r->scanline[xmin], xmin, y, 0.0f, 0.0f, s->scale, &s->cache);
	}
	s->active = active;
	s->e = e;
	s->y = y;
	*rowsLeft = rows;
	return done || y >= s->fillTo;
}

/* nsvg__unpremultiplyAlpha's two passes, a band of rows at a time: each pixel's first pass
 * reads only itself, and the second changes only clear pixels from their neighbours that
 * are not clear, which it never changes, so the order of the rows does not matter. */
static void wr__unpremultiplyRows(WRsvgSteps* s, int y0, int y1)
{
	int x, y, w = s->w;
	for (y = y0; y < y1; y++) {
		unsigned char *row = &s->dst[(y - s->top)*s->stride];
		for (x = 0; x < w; x++) {
			int r = row[0], g = row[1], b = row[2], a = row[3];
			if (a != 0) {
				row[0] = (unsigned char)(r*255/a);
				row[1] = (unsigned char)(g*255/a);
				row[2] = (unsigned char)(b*255/a);
			}
			row += 4;
		}
	}
}

static void wr__defringeRows(WRsvgSteps* s, int y0, int y1)
{
	int x, y, w = s->w, h = s->h, stride = s->stride;
	for (y = y0; y < y1; y++) {
		unsigned char *row = &s->dst[(y - s->top)*stride];
		for (x = 0; x < w; x++) {
			int r = 0, g = 0, b = 0, a = row[3], n = 0;
			if (a == 0) {
				if (x-1 > 0 && row[-1] != 0) {
					r += row[-4];
					g += row[-3];
					b += row[-2];
					n++;
				}
				if (x+1 < w && row[7] != 0) {
					r += row[4];
					g += row[5];
					b += row[6];
					n++;
				}
				if (y-1 > 0 && row[-stride+3] != 0) {
					r += row[-stride];
					g += row[-stride+1];
					b += row[-stride+2];
					n++;
				}
				if (y+1 < h && row[stride+3] != 0) {
					r += row[stride];
					g += row[stride+1];
					b += row[stride+2];
					n++;
				}
				if (n > 0) {
					row[0] = (unsigned char)(r/n);
					row[1] = (unsigned char)(g/n);
					row[2] = (unsigned char)(b/n);
				}
			}
			row += 4;
		}
	}
}

int wrSvgStepsRun(WRsvgSteps* s, int rows)
{
	NSVGrasterizer* r = s->r;
	while (rows > 0 && s->pass < 3) {
		if (s->pass > 0) {
			int end = s->pass == 1 ? s->fillTo : s->to;
			int band = rows < end - s->passY ? rows : end - s->passY;
			if (s->pass == 1) wr__unpremultiplyRows(s, s->passY, s->passY + band);
			else wr__defringeRows(s, s->passY, s->passY + band);
			s->passY += band;
			rows -= band;
			if (s->passY >= end) { s->pass++; s->passY = s->from; }
			continue;
		}
		if (s->shape == NULL) { s->pass = 1; s->passY = s->fillFrom; continue; }
		r->bitmap = s->dst;
		r->width = s->w;
		r->height = s->h;
		r->stride = s->stride;
		if (!s->edgesMade) {
			if (wr__makeEdges(s)) s->edgesMade = 1;
			else goto nextPart;
			rows--;
		}
		if (!wr__rows(s, &rows)) break;
	nextPart:
		s->edgesMade = 0;
		if (s->part == 0) s->part = 1;
		else { s->part = 0; s->shape = s->shape->next; }
	}
	r->bitmap = NULL;
	return s->pass >= 3;
}

int wrSvgDrawRows(NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride, int y0, int y1)
{
	/* The second pass reads a row beyond the band each side: those are drawn too. */
	int top = y0 > 0 ? y0 - 1 : 0, bottom = y1 < h ? y1 + 1 : h, y;
	unsigned char* work;
	WRsvgSteps* s;
	if (y0 < 0 || y1 > h || y0 >= y1) return 0;
	work = (unsigned char*)calloc((size_t)(bottom - top) * (size_t)stride, 1);
	if (work == NULL) return 0;
	s = wrSvgStepsBegin(image, scale, work, w, h, stride);
	if (s == NULL) { free(work); return 0; }
	s->top = s->fillFrom = top;
	s->fillTo = bottom;
	s->from = y0;
	s->to = y1;
	while (!wrSvgStepsRun(s, 1 << 30)) {}
	for (y = y0; y < y1; y++)
		memcpy(dst + (size_t)(y - y0) * (size_t)stride, work + (size_t)(y - top) * (size_t)stride, (size_t)w * 4);
	wrSvgStepsEnd(s);
	free(work);
	return 1;
}
