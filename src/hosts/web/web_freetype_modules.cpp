// FreeType with only the modules the game's fonts need. The library's own start
// (FT_Init_FreeType, which SDL_ttf calls) adds every module it was built with (Type 1,
// CFF, CID, PFR, Type 42, Windows FNT, PCF, BDF, SDF and SVG renderers...), and so links
// all of them into the download. These definitions take the place of that start's, with
// FreeType's public calls: the UI fonts are TrueType outlines without hinting code, drawn
// by the TrueType driver over sfnt tables, hinted by the autofitter, rendered smooth (and
// by the monochrome rasteriser, should text ever be drawn solid).
//
// Only the modules' addresses are taken, so each is declared as its common head.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdlib>
#include <initializer_list>

extern "C" {

extern const FT_Module_Class autofit_module_class;
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class psnames_module_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
extern const FT_Module_Class ft_raster1_renderer_class;

namespace {

void* allocate(FT_Memory, long size) { return std::malloc(size_t(size)); }
void release(FT_Memory, void* block) { std::free(block); }
void* reallocate(FT_Memory, long, long size, void* block) { return std::realloc(block, size_t(size)); }

FT_MemoryRec_ gMemory{nullptr, allocate, release, reallocate};

}  // namespace

// In FreeType's own order (its config/ftmodule.h), less the modules left out.
void FT_Add_Default_Modules(FT_Library library) {
    for (const FT_Module_Class* module : {&autofit_module_class, &tt_driver_class, &psnames_module_class,
                                          &sfnt_module_class, &ft_smooth_renderer_class, &ft_raster1_renderer_class})
        FT_Add_Module(library, module);
}

// The FREETYPE_PROPERTIES environment variable means nothing in a browser.
void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
    const FT_Error error = FT_New_Library(&gMemory, library);
    if (!error) FT_Add_Default_Modules(*library);
    return error;
}

FT_Error FT_Done_FreeType(FT_Library library) { return FT_Done_Library(library); }

}  // extern "C"
