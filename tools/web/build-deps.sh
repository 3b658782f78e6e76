#!/usr/bin/env bash
# Builds the SDL2 family (SDL2, SDL2_image, SDL2_ttf shaping with harfbuzz, SDL2_mixer on freetype)
# for the browser with
# emscripten, static, from Debian's own source packages. The result is kept in a cache folder
# outside the clone, keyed by the package versions, the emscripten version and this script, so a
# machine builds it once. Prints the install prefix on stdout; everything else goes to stderr.
#   TALLYFRUIT_WEB_CACHE   cache folder (default: ~/.cache/tallyfruit-web)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-tools.sh"
export NODE_PATH=/usr/share/nodejs

# Bump when the build below changes what it installs: it is part of the cache key.
RECIPE=2

# Source package name and the binary package whose candidate version names the source version.
SOURCES=(libsdl2:libsdl2-dev libsdl2-image:libsdl2-image-dev libsdl2-ttf:libsdl2-ttf-dev
         libsdl2-mixer:libsdl2-mixer-dev freetype:libfreetype-dev harfbuzz:libharfbuzz-dev)

candidate() { apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p'; }
if [ -z "$(candidate libsdl2-dev)" ] || [ "$(candidate libsdl2-dev)" = "(none)" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq >&2
fi
pins=()
for entry in "${SOURCES[@]}"; do
  v="$(candidate "${entry#*:}")"
  if [ -z "$v" ] || [ "$v" = "(none)" ]; then
    echo "web deps: no version of ${entry#*:} known to apt" >&2; exit 1
  fi
  pins+=("${entry%%:*}=$v")
done
emver="$(dpkg-query -W -f='${Version}' emscripten)"
key="$(printf '%s\n' "${pins[@]}" "emscripten=$emver" "recipe=$RECIPE" | sha256sum | cut -c1-16)"
cache="${TALLYFRUIT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tallyfruit-web}"
prefix="$cache/deps-$key"
mkdir -p "$cache"
# nlohmann-json is headers only: Debian's own copy, with its CMake package, goes beside the
# libraries (the emscripten toolchain looks for packages inside the prefix only).
add_json() {
  if [ ! -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  fi
}
if [ -f "$prefix/.complete" ]; then add_json; echo "$prefix"; exit 0; fi

# One build per machine at a time; a second caller waits and then finds the result.
exec 9>"$cache/deps.lock"
if ! flock -n 9; then
  echo "web deps: waiting for another build of the browser libraries (lock $cache/deps.lock)" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then add_json; echo "$prefix"; exit 0; fi

echo "web deps: building ${pins[*]} with emscripten $emver into $prefix (once per machine)" >&2
start=$SECONDS
work="$(mktemp -d "$cache/build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"

# Source indexes go to a private apt state folder, so the system's apt setup stays as it is.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial"
: >"$apt_dir/empty.list"
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  if grep -q 'debian' "$f"; then sed 's/^Types: *deb$/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"; fi
done
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list; do
  [ -f "$f" ] || continue
  grep -E '^deb [^ ]*debian' "$f" | sed 's/^deb /deb-src /' >>"$apt_dir/parts/debian-src.list" || true
done
shopt -u nullglob
APT=(-o "Dir::Etc::SourceList=$apt_dir/empty.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
     -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
apt-get "${APT[@]}" update -qq >&2
(cd "$work" && apt-get "${APT[@]}" source -qq "${pins[@]}" >&2 2>"$work/source.log") || {
  cat "$work/source.log" >&2; exit 1; }

src() { local d; d=("$work/$1"-[0-9]*/); echo "${d[0]%/}"; }
jobs="$(nproc)"
build() {  # build NAME SRC [cmake options...]
  local name="$1" dir="$2"; shift 2
  echo "web deps: $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
}

build freetype "$(src freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Text is shaped (Arabic joining, Devanagari conjuncts) by harfbuzz on the freetype above; its
# subsetter, glib, ICU and tools stay out. Built for size, without what the page never asks of it
# (SDL_ttf takes glyphs and metrics from freetype; one thread; horizontal text; no colour,
# variable or AAT fonts), so the code stays within its budget (bench/README.md).
hb_lean="-DHB_NO_MT -DHB_NO_ATEXIT -DHB_NDEBUG -DHB_NO_BUFFER_MESSAGE -DHB_NO_BUFFER_SERIALIZE
  -DHB_NO_BUFFER_VERIFY -DHB_NO_BITMAP -DHB_NO_COLOR -DHB_NO_PAINT -DHB_NO_DRAW -DHB_NO_MATH
  -DHB_NO_META -DHB_NO_NAME -DHB_NO_STYLE -DHB_NO_VAR -DHB_NO_AAT -DHB_NO_MMAP -DHB_NO_OPEN
  -DHB_NO_SETLOCALE -DHB_NO_GETENV -DHB_NO_ERRNO -DHB_NO_VERTICAL -DHB_NO_CFF -DHB_NO_HINTING
  -DHB_NO_LAYOUT_COLLECT_GLYPHS -DHB_NO_LAYOUT_RARELY_USED -DHB_NO_LAYOUT_UNUSED
  -DHB_NO_LAYOUT_FEATURE_PARAMS -DHB_NO_OT_FONT_GLYPH_NAMES -DHB_NO_FACE_COLLECT_UNICODES
  -DHB_NO_OT_SHAPE_FRACTIONS -DHB_NO_UCD_UNASSIGNED"
build harfbuzz "$(src harfbuzz)" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS="$(echo $hb_lean)" -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON \
  -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
build sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build sdl2_image "$(src libsdl2-image)" \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF
build sdl2_ttf "$(src libsdl2-ttf)" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
build sdl2_mixer "$(src libsdl2-mixer)" \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF

# Static-only installs export NAME::NAME-static; the game asks for the plain names.
for lib in SDL2_image SDL2_ttf SDL2_mixer; do
  cfg="$prefix/lib/cmake/$lib/${lib}Config.cmake"
  if [ -f "$cfg" ] && ! grep -q "tallyfruit alias" "$cfg"; then
    cat >>"$cfg" <<CMAKE
# tallyfruit alias: the static library under its plain name
if(TARGET $lib::$lib-static AND NOT TARGET $lib::$lib)
  add_library($lib::$lib INTERFACE IMPORTED)
  set_target_properties($lib::$lib PROPERTIES INTERFACE_LINK_LIBRARIES $lib::$lib-static)
endif()
CMAKE
  fi
done
add_json
printf '%s\n' "${pins[@]}" "emscripten=$emver" "recipe=$RECIPE" >"$prefix/.complete"
echo "web deps: done in $((SECONDS - start)) s" >&2
echo "$prefix"
