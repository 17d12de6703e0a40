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

# The browser host: the page's app, its store and raster storage. It does not see the
# game; only web_main.cpp, the executable's own file, does. The tests' line-layout export
# is the executable's too: nothing else calls it, so a library's copy would be dropped.
file(GLOB web_host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web/*.cpp)
list(REMOVE_ITEM web_host_sources ${CMAKE_SOURCE_DIR}/src/hosts/web/web_main.cpp
     ${CMAKE_SOURCE_DIR}/src/hosts/web/web_text_lines.cpp)
wr_layer(wr_host_web hosts/web SEES ${WR_BELOW_QA} qa app hosts/sdl SOURCES ${web_host_sources})
target_link_libraries(wr_host_web PUBLIC wr_host_sdl PRIVATE wr_sdl)

add_executable(witchroom src/hosts/web/web_main.cpp src/hosts/web/web_text_lines.cpp)
add_dependencies(witchroom web_fonts)
wr_view(witchroom base engine sim hosts/sdl hosts/web game ${WR_GAME_FOLDERS})
target_link_libraries(witchroom PRIVATE wr_game wr_host_web)
set_target_properties(witchroom PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WR_WEB_SITE}
                      LINK_DEPENDS "${web_assets};${web_fonts};${WR_WEB_ICU_DATA}")
target_link_options(witchroom PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_wr_run,_wr_set_background,_wr_set_safe_insets,_wr_longest_frame_ms,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  # SDL's own browser code calls these two of emscripten's helpers (read from a file:
  # their names start with '$', which no shell may see).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Regular.ttf@${font_dir}/BIZUDGothic-Regular.ttf"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Bold.ttf@${font_dir}/BIZUDGothic-Bold.ttf"
  "SHELL:--preload-file ${WR_WEB_ICU_DATA}@${web_icu_data}")

# The page around it: copied next to the game, then stamped with the version (a hash
# of every file) that the service worker's cache is named by.
add_custom_target(web_page ALL
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-page --page ${CMAKE_SOURCE_DIR}/web --site ${WR_WEB_SITE}
  DEPENDS witchroom
  COMMENT "Stamping the page and its service worker")
