# The browser version: the game compiled to WebAssembly with Debian's emscripten, over
# SDL2 and its libraries built from Debian's sources by scripts/web-deps (once, into a
# cache outside the build tree). The page lands in build/web/site/.

# The libraries: built (or found already built) by scripts/web-deps at every configure,
# so that new Debian versions of their sources are picked up; a second run only looks.
set(WR_WEB_LIBS "" CACHE PATH "The WebAssembly libraries (empty: those scripts/web-deps builds)")
if(WR_WEB_LIBS)
  set(web_sysroot ${WR_WEB_LIBS})
else()
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-deps OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_rc)
  if(NOT deps_rc EQUAL 0)
    message(FATAL_ERROR "scripts/web-deps failed")
  endif()
  string(STRIP "${deps_out}" deps_out)
  string(REGEX REPLACE ".*\n" "" web_sysroot "${deps_out}")
endif()
if(NOT EXISTS ${web_sysroot}/.done)
  message(FATAL_ERROR "no finished library build in ${web_sysroot}; run scripts/web-deps")
endif()
# Emscripten's own system libraries live in the same cache, which is writable; Debian's
# under /usr/share is frozen. Every compile and link is told so.
get_filename_component(web_cache ${web_sysroot} DIRECTORY)
# Debian's emscripten runs its JavaScript tools with the parser Debian installs under
# /usr/share/nodejs, which a node from elsewhere does not look in by itself.
set(web_env env EM_CONFIG=${web_cache}/emscripten.config EMCC_CORES=4 NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${web_env})
set(CMAKE_CXX_COMPILER_LAUNCHER ${web_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${web_env})

# lz4 for the engine's raster cache, built for WebAssembly like the SDL libraries.
add_library(PkgConfig::LZ4 STATIC IMPORTED)
set_target_properties(PkgConfig::LZ4 PROPERTIES IMPORTED_LOCATION ${web_sysroot}/lib/liblz4.a
                      INTERFACE_INCLUDE_DIRECTORIES ${web_sysroot}/include)

# toml++ is header-only here: only its own folder is seen, not the rest of /usr/include.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
file(CREATE_LINK /usr/include/toml++ ${web_headers}/toml++ SYMBOLIC)
add_library(tomlplusplus_headers INTERFACE)
target_include_directories(tomlplusplus_headers SYSTEM INTERFACE ${web_headers})
# What emscripten's libc++ lacks of C++20.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
add_library(tomlplusplus::tomlplusplus ALIAS tomlplusplus_headers)

# The scene loader reads toml++'s parse errors as exceptions: WebAssembly's own.
add_compile_options(-fwasm-exceptions)
# clang 14 takes the coroutine types from std::experimental (see compat/coroutine) and warns.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

set(WR_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WR_PYTHON /usr/bin/python3)  # Debian's, with python3-fonttools

# The UI fonts cut down to the characters the game can show: those of the scene files
# and of the simulated ads' own texts. A character the font lacks fails the build.
file(GLOB_RECURSE web_scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.toml)
set(web_text_sources ${web_scene_files} ${CMAKE_SOURCE_DIR}/src/platform/ad_overlay.cpp)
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
# The desktop host's SDL parts are shared as they are: window and input, painter,
# screenshots, sound, text.
set(web_shared_sources src/platform/desktop/sdl_host.cpp src/platform/desktop/sdl_painter.cpp
    src/platform/desktop/sdl_screenshot.cpp src/platform/desktop/sdl_svg_size.cpp src/platform/desktop/sdl_audio.cpp
    src/platform/desktop/sdl_font_measure.cpp)
if(EXISTS ${web_sysroot}/lib/libunibreak.a)
  list(APPEND web_shared_sources src/platform/desktop/sdl_text_layout.cpp)
else()
  message(WARNING "no libunibreak among the web libraries (its Debian source could not be fetched); "
                  "the browser build breaks lines with src/platform/web/web_text_layout.cpp")
  list(APPEND web_shared_sources src/platform/web/web_text_layout.cpp)
endif()
add_executable(witchroom src/platform/web/web_app.cpp src/platform/web/web_store.cpp src/platform/web/web_raster_storage.cpp ${web_shared_sources})
add_dependencies(witchroom web_fonts)
target_include_directories(witchroom PRIVATE ${web_sysroot}/include/SDL2 ${web_sysroot}/include)
target_link_libraries(witchroom PRIVATE wr_game
  ${web_sysroot}/lib/libSDL2_image.a ${web_sysroot}/lib/libSDL2_ttf.a ${web_sysroot}/lib/libSDL2_mixer.a
  ${web_sysroot}/lib/libfreetype.a ${web_sysroot}/lib/libSDL2.a)
if(EXISTS ${web_sysroot}/lib/libunibreak.a)
  target_link_libraries(witchroom PRIVATE ${web_sysroot}/lib/libunibreak.a)
endif()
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
