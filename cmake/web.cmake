# The web build: the game for web browsers, as WebAssembly, through Debian's emscripten. Its
# libraries come from tools/build-web-deps.sh, built once into a cache folder; this file gives
# them the target names the desktop build's find modules give, so the libraries of the game are
# described once, in CMakeLists.txt.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TURNSTILE_WEB needs emscripten's toolchain (configure with emcmake cmake)")
endif()

# The script is asked at every configure (it answers at once when its folder is complete), so a
# changed recipe is built and used without clearing the build folder.
set(TURNSTILE_WEB_DEPS "" CACHE PATH "Folder of the web build's libraries (empty: the one tools/build-web-deps.sh builds)")
set(deps "${TURNSTILE_WEB_DEPS}")
if(NOT deps)
  set(deps_script "${CMAKE_CURRENT_SOURCE_DIR}/tools/build-web-deps.sh")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${deps_script}")
  execute_process(COMMAND "${deps_script}" OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "tools/build-web-deps.sh failed")
  endif()
endif()
if(NOT EXISTS "${deps}/complete")
  message(FATAL_ERROR "${deps} holds no complete build of the web libraries")
endif()

# A phone downloads every byte of the page: the optimised build is built for size, with the game's
# own code optimised across its files at the link (-flto).
add_compile_options($<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)
add_link_options($<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)

# Exceptions are thrown and caught as WebAssembly's own, in the game and the libraries alike.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Its library has coroutines only as <experimental/coroutine> (see engine/routine.h), which the
# compiler marks as going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${deps}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")

# No threads in the page: the game runs on the browser's main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

# SDL2 with the parts the desktop window uses; freetype goes after SDL2_ttf, which needs it.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps}/include/SDL2;${deps}/include"
  INTERFACE_LINK_LIBRARIES "${deps}/lib/libSDL2_ttf.a;${deps}/lib/libSDL2_mixer.a;${deps}/lib/libSDL2_image.a;${deps}/lib/libfreetype.a;${deps}/lib/libSDL2.a")

# The page's fonts: the DejaVu faces cut down to the characters the game can show, which
# tools/subset-fonts.py gathers from the sources and level files (a new character in either cuts
# the fonts again) and checks against the cut fonts.
find_program(TURNSTILE_SUBSET_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(web_fonts "${CMAKE_BINARY_DIR}/fonts")
set(web_font_files "${web_fonts}/DejaVuSans.ttf;${web_fonts}/DejaVuSans-Bold.ttf")
file(GLOB_RECURSE web_shown_texts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/src/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/levels/*.txt")
add_custom_command(OUTPUT ${web_font_files}
  COMMAND "${TURNSTILE_SUBSET_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/subset-fonts.py"
    "${web_fonts}" "${deps}/share/fonts/DejaVuSans.ttf" "${deps}/share/fonts/DejaVuSans-Bold.ttf"
    --characters "${CMAKE_BINARY_DIR}/font-characters.txt"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/subset-fonts.py" ${web_shown_texts}
  COMMENT "Cutting the fonts to the characters the game shows")
add_custom_target(turnstile-web-fonts DEPENDS ${web_font_files})

# The desktop game that draws the page's icons (a level's board, in its screenshot mode).
set(TURNSTILE_ICON_GAME "" CACHE FILEPATH
  "The desktop game (build/turnstile) that draws the page's icons; tools/build-web.sh builds it")
if(NOT TURNSTILE_ICON_GAME)
  message(FATAL_ERROR "The page's icons are drawn by the desktop game: configure with "
    "-DTURNSTILE_ICON_GAME=build/turnstile, or build through tools/build-web.sh")
endif()

# The page: index.html with the game's code and its data (the levels, the fonts) beside it, its
# icons, manifest and service worker, in web/ of the build folder, ready to be served as it is.
function(turnstile_add_web_page target source)
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web")
  set(page "${CMAKE_CURRENT_SOURCE_DIR}/src/front/web")
  add_dependencies(${target} turnstile-web-fonts)
  target_link_options(${target} PRIVATE
    --shell-file "${page}/shell.html"
    --pre-js "${page}/page.js"
    # The levels and fonts at the paths the game reads them from.
    "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/levels@/levels"
    "SHELL:--preload-file ${web_fonts}@/usr/share/fonts/truetype/dejavu"
    -lidbfs.js
    # Only ever run in a browser's page.
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    # Debian's emscripten cannot minify the page itself; it is small as it is.
    -sMINIFY_HTML=0
    -sEXPORTED_FUNCTIONS=_main,_turnstile_begin,_turnstile_dump,_turnstile_start_audio,_turnstile_save_now,_turnstile_button_box,_turnstile_object_box,_turnstile_canvas_size,_turnstile_mirrored_setting,_turnstile_back,_htons,_ntohs
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
    # What SDL's browser code calls into (as emscripten's own SDL2 port arranges); the names
    # start with $, so they are read from a file rather than through the shell.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl-library-functions.json")
  file(WRITE "${CMAKE_BINARY_DIR}/sdl-library-functions.json"
    "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  # The linker's JavaScript steps need Debian's node modules (acorn), which a Node.js from
  # elsewhere does not look for.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  # The data file is made at the link: a changed level or font links again.
  file(GLOB levels CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/levels/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${page}/shell.html;${page}/page.js;${web_font_files};${levels}")

  # The icons, drawn by the desktop game; then the manifest and the service worker, whose version
  # is the hash of every file of the page, so any change to one is a new version.
  set(web "${CMAKE_BINARY_DIR}/web")
  set(icons "${web}/icon-192.png;${web}/icon-512.png;${web}/icon-maskable-512.png")
  add_custom_command(OUTPUT ${icons}
    COMMAND "${TURNSTILE_SUBSET_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/make-icons.py"
      "${TURNSTILE_ICON_GAME}" "${web}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/make-icons.py" "${TURNSTILE_ICON_GAME}" ${levels}
    COMMENT "Drawing the page's icons with the desktop game")
  add_custom_command(OUTPUT "${web}/sw.js" "${web}/manifest.webmanifest"
    COMMAND "${TURNSTILE_SUBSET_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/web-page-files.py"
      "${web}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/web-page-files.py" "${page}/service-worker.js"
      "${CMAKE_CURRENT_SOURCE_DIR}/src/scenes/palette.h" ${icons} ${target}
    COMMENT "Writing the page's manifest and service worker")
  add_custom_target(${target}-files ALL DEPENDS "${web}/sw.js")
endfunction()
