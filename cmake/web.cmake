# The browser version: the game compiled to WebAssembly with Debian's emscripten over the
# libraries of cmake/web_libs.cmake. The page lands in build/web/site/.

set(WR_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WR_PYTHON /usr/bin/python3)  # Debian's, with python3-fonttools

# The UI fonts cut down to the characters the game can show: those of the scene files
# and of the simulated ads' own texts. A character the font lacks fails the build.
file(GLOB_RECURSE web_scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.toml)
set(web_text_sources ${web_scene_files} ${CMAKE_SOURCE_DIR}/src/sim/ad_overlay.cpp)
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
# The browser build has no libpng: its screenshots go through SDL_image (sdl_screenshot.cpp).
get_target_property(sdl_sources wr_host_sdl SOURCES)
list(REMOVE_ITEM sdl_sources ${CMAKE_SOURCE_DIR}/src/hosts/sdl/png_file.cpp)
set_property(TARGET wr_host_sdl PROPERTY SOURCES ${sdl_sources})
# The SDL host's line breaking: libunibreak's where its source could be had.
if(NOT WR_WEB_UNIBREAK)
  message(WARNING "no libunibreak among the web libraries (its Debian source could not be fetched); "
                  "the browser build breaks lines with src/hosts/web/web_text_layout.cpp")
  get_target_property(sdl_sources wr_host_sdl SOURCES)
  list(REMOVE_ITEM sdl_sources ${CMAKE_SOURCE_DIR}/src/hosts/sdl/sdl_text_layout.cpp)
  set_property(TARGET wr_host_sdl PROPERTY SOURCES ${sdl_sources})
  set(web_text_layout src/hosts/web/web_text_layout.cpp)
endif()
add_executable(witchroom src/hosts/web/web_app.cpp src/hosts/web/web_store.cpp src/hosts/web/web_raster_storage.cpp
               ${web_text_layout})
add_dependencies(witchroom web_fonts)
wr_view(witchroom ${WR_BELOW_QA} qa app hosts/sdl hosts/web game ${WR_GAME_FOLDERS})
target_link_libraries(witchroom PRIVATE wr_game wr_host_sdl wr_sdl)
set_target_properties(witchroom PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WR_WEB_SITE}
                      LINK_DEPENDS "${web_assets};${web_fonts}")
target_link_options(witchroom PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_wr_run,_wr_set_background,_wr_set_safe_insets,_wr_longest_frame_ms,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  # SDL's own browser code calls these two of emscripten's helpers (read from a file:
  # their names start with '$', which no shell may see).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Regular.ttf@${font_dir}/BIZUDGothic-Regular.ttf"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/BIZUDGothic-Bold.ttf@${font_dir}/BIZUDGothic-Bold.ttf")

# The page around it: copied next to the game, then stamped with the version (a hash
# of every file) that the service worker's cache is named by.
add_custom_target(web_page ALL
  COMMAND ${WR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-page --page ${CMAKE_SOURCE_DIR}/web --site ${WR_WEB_SITE}
  DEPENDS witchroom
  COMMENT "Stamping the page and its service worker")
