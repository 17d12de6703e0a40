# The browser version: the game compiled to WebAssembly with Debian's emscripten over the
# libraries of cmake/web_libs.cmake. The page lands in build/web/site/.

set(WR_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WR_PYTHON /usr/bin/python3)  # Debian's, with python3-fonttools

# The UI fonts cut down to the characters the game can show: those of the scene files
# and of the simulated ads' own texts. A character the font lacks fails the build.
file(GLOB_RECURSE web_scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.toml)
file(GLOB web_catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/lang/*.po)
set(web_text_sources ${web_scene_files} ${web_catalogues} ${CMAKE_SOURCE_DIR}/src/sim/ad_overlay.cpp)
set(web_fonts ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Regular.ttf ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Bold.ttf)
add_custom_command(
  OUTPUT ${web_fonts}
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-font --out ${CMAKE_BINARY_DIR}/fonts
          --font /usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf
          --font /usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf ${web_text_sources}
  DEPENDS ${web_text_sources} ${CMAKE_SOURCE_DIR}/scripts/web-font
  COMMENT "Cutting the UI fonts down to the game's characters")
add_custom_target(web_fonts DEPENDS ${web_fonts})

file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(font_dir /usr/share/fonts/truetype/bizud-gothic)
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
# The SDL host as the browser takes it: screenshots through SDL_image's PNG writer (no
# libpng here).
get_target_property(sdl_sources wr_host_sdl SOURCES)
list(REMOVE_ITEM sdl_sources ${CMAKE_SOURCE_DIR}/src/hosts/sdl/png_file.cpp)
set_property(TARGET wr_host_sdl PROPERTY SOURCES ${sdl_sources})

# The line rules' data for ICU, among the game's files at this path.
get_filename_component(web_icu_data_name ${WR_WEB_ICU_DATA} NAME)
set(web_icu_data /icu/${web_icu_data_name})
set_property(SOURCE src/hosts/sdl/sdl_text_layout.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             WR_ICU_DATA="${web_icu_data}")

# The game's files in two packs (scripts/web-packs): witchroom.data, written into the
# game's files before it starts, with what the title shows and plays (the translations,
# its scene, the ad network's shared objects, its pictures, the ones the bars and the ads
# share, its start sound), the fonts and ICU's data; witchroom-game.data, the rest,
# streamed in behind the title.
set(web_title_assets lang scenes/TitleScene.toml scenes/common sprites/title sprites/ui sprites/ads sounds/se_start.wav)
set(web_packs ${WR_WEB_SITE}/witchroom.data ${WR_WEB_SITE}/witchroom-game.data)
list(TRANSFORM web_title_assets PREPEND --title= OUTPUT_VARIABLE web_title_args)
add_custom_command(
  OUTPUT ${web_packs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WR_WEB_SITE}
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-packs --assets ${CMAKE_SOURCE_DIR}/assets ${web_title_args}
          --file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Regular.ttf=${font_dir}/BIZUDGothic-Regular.ttf
          --file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Bold.ttf=${font_dir}/BIZUDGothic-Bold.ttf
          --file ${WR_WEB_ICU_DATA}=${web_icu_data}
          --title-pack ${WR_WEB_SITE}/witchroom.data --game-pack ${WR_WEB_SITE}/witchroom-game.data
  DEPENDS ${web_assets} ${web_fonts} ${WR_WEB_ICU_DATA} ${CMAKE_SOURCE_DIR}/scripts/web-packs
  COMMENT "Packing the title's files apart from the game's")
add_custom_target(web_packs DEPENDS ${web_packs})

# The browser host: the page's app, its store and raster storage. It does not see the
# game; only web_main.cpp, the executable's own file, does. The tests' line-layout export
# is the executable's too: nothing else calls it, so a library's copy would be dropped.
# So are the stand-ins for libc's iconv and FreeType's start: in a library they would
# come after the libraries that call them and lose to the originals.
set(web_stand_ins src/hosts/web/web_no_iconv.cpp src/hosts/web/web_freetype_modules.cpp)
file(GLOB web_host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web/*.cpp)
list(REMOVE_ITEM web_host_sources ${CMAKE_SOURCE_DIR}/src/hosts/web/web_main.cpp
     ${CMAKE_SOURCE_DIR}/src/hosts/web/web_text_lines.cpp ${CMAKE_SOURCE_DIR}/src/hosts/web/web_no_iconv.cpp
     ${CMAKE_SOURCE_DIR}/src/hosts/web/web_freetype_modules.cpp ${CMAKE_SOURCE_DIR}/src/hosts/web/svg_helper.cpp)
wr_layer(wr_host_web hosts/web SEES ${WR_BELOW_QA} qa app hosts/sdl SOURCES ${web_host_sources})
target_link_libraries(wr_host_web PUBLIC wr_host_sdl PRIVATE wr_sdl)

add_executable(witchroom src/hosts/web/web_main.cpp src/hosts/web/web_text_lines.cpp ${web_stand_ins})
set_source_files_properties(src/hosts/web/web_freetype_modules.cpp PROPERTIES
                            INCLUDE_DIRECTORIES ${web_sysroot}/include/freetype2)
add_dependencies(witchroom web_packs)  # before the page is stamped with their hashes
wr_view(witchroom base engine sim hosts/sdl hosts/web game ${WR_GAME_FOLDERS})
target_link_libraries(witchroom PRIVATE wr_game wr_host_web)
set_target_properties(witchroom PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WR_WEB_SITE})
# The link settings the game and the start-up floor (benchmarks/web_floor_start.cpp) share.
set(WR_WEB_LINK
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=0
  # Emscripten would switch on every WebGL extension the browser offers when the context
  # is made (a good share of the renderer's creation); SDL's renderer uses none of them.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  # SDL's own browser code calls these two of emscripten's helpers (read from a file:
  # their names start with '$', which no shell may see).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json)
target_link_options(witchroom PRIVATE ${WR_WEB_LINK}
  -sEXPORTED_FUNCTIONS=_main,_wr_run,_wr_set_background,_wr_set_safe_insets,_wr_longest_frame_ms,_wr_longest_hold_ms,_wr_pictures_back,_wr_pictures_waiting,_malloc,_free
  # The page writes the packs into the files itself (web/witchroom-page.js).
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,addRunDependency,removeRunDependency)

# The drawing helpers' module: nanosvg alone, for the page's workers that draw the SVG
# pictures beside the frames. A WebAssembly file with no JavaScript of its own: the page
# hands it to each worker compiled, and the workers give it what little it imports.
add_executable(wr_svg_helper src/hosts/web/svg_helper.cpp)
target_include_directories(wr_svg_helper PRIVATE ${web_sysroot}/include/nanosvg ${web_sysroot}/include/SDL2)
target_link_libraries(wr_svg_helper PRIVATE ${web_sysroot}/lib/libnanosvg.a ${web_sysroot}/lib/libSDL2.a)
set_target_properties(wr_svg_helper PROPERTIES OUTPUT_NAME witchroom-draw SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${WR_WEB_SITE})
target_link_options(wr_svg_helper PRIVATE -sSTANDALONE_WASM=1 --no-entry -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=16777216 -sEXPORTED_FUNCTIONS=_wr_draw_svg,_wr_draw_svg_free,_malloc,_free)
add_dependencies(witchroom wr_svg_helper)  # before the page is stamped with its hash

# The page around it: copied next to the game, then stamped with the version (a hash
# of every file) that the service worker's cache is named by.
add_custom_target(web_page ALL
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-page --page ${CMAKE_SOURCE_DIR}/web --site ${WR_WEB_SITE}
  DEPENDS witchroom
  COMMENT "Stamping the page and its service worker")
# What scripts/web-serve sends: every file's brotli and gzip forms, made once per content here
# rather than at a visitor's first request.
add_custom_target(web_compressed ALL
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-serve --root ${WR_WEB_SITE} --precompress
  DEPENDS web_page
  COMMENT "Compressing the site as the server sends it")

# The browser's pictures drawn in steps against SDL_image's own drawing, in node, for
# tests/web/svg_steps.test.mjs (tests/web/svg_steps/svg_steps_check.cpp).
add_executable(wr_svg_steps_check tests/web/svg_steps/svg_steps_check.cpp)
wr_view(wr_svg_steps_check base engine sim scenefile raster hosts/sdl)
target_link_libraries(wr_svg_steps_check PRIVATE wr_host_sdl wr_sdl)
set_target_properties(wr_svg_steps_check PROPERTIES OUTPUT_NAME svg-steps-check RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checks)
target_link_options(wr_svg_steps_check PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  # Compiled at once from the file: this emscripten would fetch it, which node refuses for a path.
  -sWASM_ASYNC_COMPILATION=0)

# The browser's start-up floor for tests/web/bench.mjs: a site of its own in build/web/floor/
# with the bold font and the title's backdrop, linked as the game is.
set(WR_WEB_FLOOR ${CMAKE_BINARY_DIR}/floor)
add_executable(wr_floor_web benchmarks/web_floor_start.cpp)
add_dependencies(wr_floor_web web_fonts)
target_link_libraries(wr_floor_web PRIVATE wr_sdl)
set_target_properties(wr_floor_web PROPERTIES OUTPUT_NAME floor RUNTIME_OUTPUT_DIRECTORY ${WR_WEB_FLOOR}
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites/title/title_room.svg;${web_fonts}")
target_link_options(wr_floor_web PRIVATE ${WR_WEB_LINK} -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/sprites/title/title_room.svg@/assets/title_room.svg"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Bold.ttf@${font_dir}/BIZUDGothic-Bold.ttf")
add_custom_command(TARGET wr_floor_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/benchmarks/web_floor/index.html ${WR_WEB_FLOOR}/index.html)
