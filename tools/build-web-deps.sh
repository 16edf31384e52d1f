#!/usr/bin/env bash
# Builds the libraries the web version links against, for WebAssembly, once, into a cache folder,
# from Debian's packages only: emscripten from apt, and the sources of SDL2, SDL2_ttf, freetype,
# SDL2_mixer, SDL2_image and SQLite fetched with `apt-get source`.
#
#   tools/build-web-deps.sh           builds what is missing and prints the folder
#
# The folder is $TURNSTILE_WEB_DEPS, or ~/.cache/turnstile/web-deps-KEY, where KEY changes with
# this script, so a changed recipe builds afresh and an unchanged one is reused by every clone on
# the machine (CI runs in a fresh clone each time). It holds include/, lib/ and share/ (the fonts
# and nlohmann's JSON headers), and a file `complete` once everything is in place.
#
# Fetching a source package needs a deb-src entry; one is added, for the same Debian archive and
# suites the machine's own entries use, in a list of its own
# (/etc/apt/sources.list.d/turnstile-web-sources.sources).
set -euo pipefail
cd "$(dirname "$0")/.."

key=$(sha256sum tools/build-web-deps.sh | cut -c1-12)
prefix=${TURNSTILE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/turnstile/web-deps-$key}
jobs=${TURNSTILE_JOBS:-$(nproc)}

if [[ -f "$prefix/complete" ]]; then
  echo "$prefix"
  exit 0
fi

say() { echo "build-web-deps: $*" >&2; }

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)

# The compiler and the host tools the builds need (tclsh makes SQLite's single source file).
tools/install-deps.sh --web >&2

# One build at a time: a second caller waits for the first and then finds the folder complete.
mkdir -p "$(dirname "$prefix")"
exec 9> "$prefix.lock"
flock 9
if [[ -f "$prefix/complete" ]]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/turnstile-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The deb-src entries: every active Debian stanza of the machine's deb822 lists, and every line of
# its one-line lists, repeated as a source entry.
source_list=/etc/apt/sources.list.d/turnstile-web-sources.sources
debian_source_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" && "$file" != "$source_list" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian-archive-keyring|\/debian/ && !/(^|\n)Enabled: *no/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print
         }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    awk '$1 == "deb" && /\/debian/ { $1 = "deb-src"; print "#one-line " $0 }' "$file"
  done
}
if ! apt-get source --print-uris -qq libsdl2 > /dev/null 2>&1; then
  say "adding deb-src entries in $source_list"
  entries=$(debian_source_entries)
  {
    # Stanzas first; the one-line entries become stanzas of their own.
    grep -v '^#one-line ' <<< "$entries" || true
    { grep '^#one-line ' <<< "$entries" || true; } | while read -r _ _ rest; do
      # [options] are rare in one-line entries; without them the fields are URI, suite, parts.
      read -r uri suite components <<< "$rest"
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$components"
    done
  } | "${as_root[@]}" tee "$source_list" > /dev/null
  "${as_root[@]}" apt-get update -qq
fi

say "fetching the sources into $work"
(cd "$work" && apt-get source -qq libsdl2 libsdl2-ttf freetype libsdl2-mixer libsdl2-image sqlite3 \
  > fetch.log 2>&1) || {
  cat "$work/fetch.log" >&2
  exit 1
}
source_dir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"

# Every library is static and built for size; nothing else of it (samples, tests) is built.
cmake_build() {
  local name=$1 source=$2
  shift 2
  say "building $name"
  emcmake cmake -G Ninja -S "$source" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$work/$name-configure.log" 2>&1 || {
    tail -n 40 "$work/$name-configure.log" >&2
    exit 1
  }
  cmake --build "$work/build-$name" -j"$jobs" > "$work/$name-build.log" 2>&1 || {
    tail -n 40 "$work/$name-build.log" >&2
    exit 1
  }
  cmake --install "$work/build-$name" > /dev/null
}

# SDL without the parts the game never uses on a phone's browser (joysticks and the like), with
# its own small character set conversion rather than the C library's iconv, whose tables for
# Chinese, Japanese and Korean encodings weighed 110 kB of the page, and without the YUV video
# formats, the run-length encoded surfaces and the blitters of palette surfaces (the game draws
# none; the software renderer stays, for a browser without WebGL).
cmake_build sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DISKAUDIO=OFF -DSDL_CCACHE=OFF -DSDL_SYSTEM_ICONV=OFF \
  "-DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0"

# freetype with no compressed or coloured fonts, and of its modules only the TrueType driver and
# the smooth renderer: the game's fonts are plain TrueType, drawn blended (anti-aliased). The
# module list is freetype's own place for that choice.
freetype_source=$(source_dir freetype)
cat > "$freetype_source/include/freetype/config/ftmodule.h" << 'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
cmake_build freetype "$freetype_source" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

cmake_build sdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_DIR="$stage"

# The mixer with the formats that need no other library (WAVE and, through stb, Ogg Vorbis).
cmake_build sdl2-mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_WAVE=ON

# Images: PNG only, read through stb and written through the bundled miniz (screenshots).
image_formats=()
for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  image_formats+=("-DSDL2IMAGE_$format=OFF")
done
cmake_build sdl2-image "$(source_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON "${image_formats[@]}"

# SQLite: its single source file is made on the host (with tclsh), then compiled for the browser,
# for size, without threads, extension loading or the parts the settings store never asks for
# (JSON, UTF-16, shared caches and the like; only options that leave the parser as it is).
say "building sqlite"
sqlite_source=$(source_dir sqlite3)
(cd "$sqlite_source" && ./configure --disable-tcl > "$work/sqlite-configure.log" 2>&1 &&
  make sqlite3.c > "$work/sqlite-amalgamation.log" 2>&1) || {
  tail -n 40 "$work/sqlite-configure.log" "$work/sqlite-amalgamation.log" >&2
  exit 1
}
emcc -Oz -c "$sqlite_source/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 \
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED \
  -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK \
  -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_GET_TABLE \
  -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_UNTESTABLE -DSQLITE_DQS=0
emar rcs "$stage/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sqlite_source/sqlite3.h" "$sqlite_source/sqlite3ext.h" "$stage/include/"

# Header-only and data parts, taken from the machine's own Debian packages: the JSON library
# the dump is written with, and the game's font.
cp -r /usr/include/nlohmann "$stage/include/"
mkdir -p "$stage/share/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  "$stage/share/fonts/"

# Versions, for the record.
(cd "$work" && ls -1 ./*.dsc | sed 's|^\./||; s|\.dsc$||') > "$stage/sources.txt"
rm -rf "$prefix"
mv "$stage" "$prefix"
date +%s > "$prefix/complete"
say "done in $(($(date +%s) - started)) s: $prefix"
echo "$prefix"
