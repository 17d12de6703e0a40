#pragma once
// The UI fonts as the painter draws with them: the regular and the bold file, each mapped
// into memory and opened once, and set to the pixel size each text asks for. SDL_ttf
// itself stays in the .cpp file.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/services.h"

typedef struct _TTF_Font TTF_Font;  // SDL_ttf's

namespace wr {

class SdlFonts {
public:
    // How the glyphs are hinted: not at all, as phones draw text. The outlines keep their
    // shapes and spacing at every size, and no glyph runs the font's hinting program,
    // which was the larger part of drawing a label. Whatever measures texts for the
    // painter hints them the same way.
    static constexpr int kHinting = 3;  // TTF_HINTING_NONE
    // REGULAR and BOLD: the two font files; where they are the same file, its bold is
    // drawn by SDL_ttf's style.
    SdlFonts(std::string regular, std::string bold, Log& log);
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The font at PIXELS size, or null (reported once a file) when its file cannot be
    // opened or SDL_ttf is not started. It keeps that size until the next call.
    TTF_Font* font(int pixels, bool bold);
    // Closes every font, before TTF_Quit; the files stay mapped for a later start.
    void close();
    // What a text drawn with these fonts looks like besides the text itself, for keeping
    // its picture: each file's path, length and list of tables with their checksums, and
    // the versions of SDL_ttf, FreeType and HarfBuzz. Read once; empty where a file
    // cannot be read so.
    const std::string& identity();

private:
    struct File;
    struct FontCloser {
        void operator()(TTF_Font* font) const;
    };
    const File* file(const std::string& path);

    std::string regular_, bold_;
    Log& log_;
    std::map<std::string, std::unique_ptr<File>> files_;  // outlive the fonts opened from them
    struct Face {
        std::unique_ptr<TTF_Font, FontCloser> font;
        int pixels = 0;  // the size it is set to now
    };
    std::map<std::string, Face> fonts_;  // by file
    std::set<std::string> badFiles_;
    std::string identity_;
    bool identityUnknown_ = false;
};

}  // namespace wr
