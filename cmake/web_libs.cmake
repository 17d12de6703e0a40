# The browser version's libraries: SDL2 and its companions, lz4 and ICU's line breaking,
# built for WebAssembly from Debian's sources by scripts/web-deps (once, into a cache
# outside the build tree), and the compile settings every layer of the browser build shares.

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
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/hosts/web/compat)
add_library(tomlplusplus::tomlplusplus ALIAS tomlplusplus_headers)

# The scene loader reads toml++'s parse errors as exceptions: WebAssembly's own.
add_compile_options(-fwasm-exceptions)
# clang 14 takes the coroutine types from std::experimental (see compat/coroutine) and warns.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# SDL and its companions, and ICU's line breaking: only the hosts link them.
foreach(lib libnanosvg.a libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libfreetype.a libSDL2.a libicuuc.a libicudata.a)
  if(NOT EXISTS ${web_sysroot}/lib/${lib})
    message(FATAL_ERROR "no ${lib} in ${web_sysroot}: scripts/web-deps builds it from Debian's sources "
                        "(apt-get source, which needs a deb-src entry for Debian's archive)")
  endif()
endforeach()
add_library(wr_sdl INTERFACE)
target_include_directories(wr_sdl INTERFACE ${web_sysroot}/include/SDL2 ${web_sysroot}/include)
# The sprites' SVGs are drawn with nanosvg directly, a few shapes a frame where there is
# no hurry (sdl_sprite_raster.cpp); SDL_image still reads the PNGs.
target_include_directories(wr_sdl INTERFACE ${web_sysroot}/include/nanosvg)
target_compile_definitions(wr_sdl INTERFACE WR_NANOSVG_STEPS=1)
target_link_libraries(wr_sdl INTERFACE
  ${web_sysroot}/lib/libnanosvg.a ${web_sysroot}/lib/libSDL2_image.a ${web_sysroot}/lib/libSDL2_ttf.a ${web_sysroot}/lib/libSDL2_mixer.a
  ${web_sysroot}/lib/libfreetype.a ${web_sysroot}/lib/libSDL2.a
  ${web_sysroot}/lib/libicuuc.a ${web_sysroot}/lib/libicudata.a)
# The data of ICU's line rules, which the game's files carry (cmake/web.cmake).
file(GLOB WR_WEB_ICU_DATA ${web_sysroot}/share/icu/icudt*l.dat)
if(NOT WR_WEB_ICU_DATA)
  message(FATAL_ERROR "no ICU data in ${web_sysroot}/share/icu: run scripts/web-deps")
endif()
