#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds one fuzz program (clang, libFuzzer, ASan and UBSan) and runs it.
#
#   fuzz.sh <jpeg|picture|stream|metadata> <seconds> [libFuzzer options...]
#
# <seconds> above 0: fuzzes that long from the seeds (made from ../shared/testdata), the saved
#   findings in fuzz/regressions/<target>/ and the corpus kept in <build>/corpus/<target>/; what
#   it finds lands in <build>/findings/<target>/. Add -seed=N for a repeatable run.
# <seconds> 0: replays every saved finding and every seed once and fails on the first finding.
#
# The build folder is build-fuzz, or $FUZZ_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 <jpeg|picture|stream|metadata> <seconds> [libFuzzer options...]" >&2; exit 2; }
(($# >= 2)) || usage
target=$1
seconds=$2
shift 2
case $target in jpeg | picture | stream | metadata) ;; *) usage ;; esac
[[ $seconds =~ ^[0-9]+$ ]] || usage

dir=${FUZZ_BUILD_DIR:-build-fuzz}
testdata=../shared/testdata
regressions=fuzz/regressions/$target
seeds=$dir/seeds/$target

bash scripts/install-deps.sh fuzz
if [ ! -f "$dir/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$dir" -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target "fuzz_$target"
[ "$target" = picture ] && cmake --build "$dir" -j"$(nproc)" --target fuzz_seed_cutter fuzz_dng_seed
program=$dir/fuzz/fuzz_$target

# --- Seeds: the shared test files, each behind the control bytes its program reads first ---

# Writes the control bytes (hex pairs) and then the file into the seed folder.
seed() {
  local name=$1 control=$2 file=$3
  {
    printf '%b' "$(sed 's/../\\x&/g' <<<"$control")"
    cat "$file"
  } >"$seeds/$name"
}

# The files of the shared corpus with one of the extensions, in a fixed order.
files() {
  local pattern=() ext
  for ext in "$@"; do pattern+=(-o -iname "*.$ext"); done
  find "$testdata" -type f \( "${pattern[@]:1}" \) | LC_ALL=C sort
}

# The four bytes of a number, most significant first, as printf %b reads them.
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }

# Drawings that name what lies outside their file in every way a document can (an image of a
# path, a file: and an http: URL, a drawing embedded as data that names a path, a use of another
# document, style sheets imported or named by an instruction, a url() of another file, an
# external entity), beside what is their own (a picture embedded as data, a use of an element of
# the file, internal entities, a style sheet in CDATA), and one compressed.
make_drawing_seeds() {
  local made=$1 png
  png=$(base64 -w0 "$made/small.png")
  local head='<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="32" height="20">'
  local nested
  nested=$(printf '%s<image width="8" height="8" xlink:href="/etc/hostname"/></svg>' "$head" | base64 -w0)
  printf '%s\n' "$head" \
    '<rect id="r" width="16" height="10" fill="#36c"/><use x="16" xlink:href="#r"/>' \
    "<image x=\"0\" y=\"10\" width=\"16\" height=\"10\" xlink:href=\"data:image/png;base64,$png\"/>" \
    '<image x="16" y="10" width="16" height="10" xlink:href="/etc/hostname"/>' \
    '<image width="8" height="8" href="file:///etc/hostname"/><image width="8" height="8" xlink:href="http://127.0.0.1:9/x.png"/>' \
    "<image width=\"8\" height=\"8\" xlink:href=\"data:image/svg+xml;base64,$nested\"/>" \
    '<use xlink:href="other.svg#r"/><rect width="4" height="4" fill="url(other.svg#g)" style="stroke:url(#r)"/></svg>' \
    >"$made/references.svg"
  printf '%s\n' '<?xml version="1.0"?>' '<?xml-stylesheet type="text/css" href="/etc/hostname"?>' \
    '<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg"><!ENTITY fill "red"><!ENTITY outside SYSTEM "/etc/hostname">]>' \
    '<svg xmlns="&ns;" width="32" height="20"><style><![CDATA[@import url(/etc/hostname); .a { fill: &fill; }]]></style>' \
    '<rect class="a" width="32" height="20"/><text x="2" y="12">&outside;&fill;</text></svg>' >"$made/entities.svg"
  gzip -9 -n -c "$made/references.svg" >"$made/references.svgz.svg"
}

# An Apple icon holding one 128 x 128 PNG (type ic07): the file's magic and length, then the
# entry's type and length and the PNG.
make_icon_seed() {
  local made=$1 size
  convert "$made/small.png" -resize 128x128! "PNG32:$made/icon.png"
  size=$(stat -c %s "$made/icon.png")
  { printf 'icns%b' "$(be32 $((16 + size)))"; printf 'ic07%b' "$(be32 $((8 + size)))"; cat "$made/icon.png"; } >"$made/icon.icns"
  rm "$made/icon.png"
}

# Pictures of the formats beyond the platform's own, made from a shared photo scaled down to a
# few hundred pixels with Debian's tools, each as a seed of its format: 4 PNG, 5 GIF, 6 WebP,
# 7 TIFF, 8 SVG, 9 HEIF, 10 AVIF, 11 JPEG XL, 12 TGA, 13 ICNS, 14 WBMP.
make_format_seeds() {
  local photo=../shared/photos/glow-2560x1600-baseline-420.jpg made=$dir/seeds/made
  if [ ! -f "$photo" ]; then
    echo "no $photo: no seeds of the other formats" >&2
    return
  fi
  rm -rf "$made"
  mkdir -p "$made"
  local small=$made/small.png
  convert "$photo" -resize 32x20! -strip "$small"
  convert "$small" -negate "$made/negative.png"
  convert "$small" -alpha set -channel A -fx 'i/w' +channel "PNG32:$made/alpha.png"
  convert "$photo" -resize 32x20! -depth 16 -strip "PNG48:$made/deep.png"
  convert "$small" -colors 16 "PNG8:$made/palette.png"
  convert -delay 10 "$small" "$made/negative.png" -delay 30 "$made/alpha.png" -loop 2 -layers optimize "$made/anim.gif"
  convert -dispose previous "$small" -dispose none \( "$made/negative.png" -crop 16x10+4+4 \) "$made/disposed.gif"
  cwebp -quiet -q 60 "$small" -o "$made/lossy.webp"
  cwebp -quiet -lossless "$made/alpha.png" -o "$made/lossless.webp"
  img2webp -loop 2 -lossy -d 50 "$small" -d 80 "$made/negative.png" -o "$made/anim.webp" >/dev/null
  convert "$small" "$made/negative.png" -compress lzw "$made/pages.tif"
  convert "$made/deep.png" -orient right-top "$made/deep.tif"
  convert "$made/alpha.png" -colorspace gray -define tiff:alpha=associated "$made/gray-alpha.tif"
  heif-enc -q 50 "$small" -o "$made/small.heic" >/dev/null
  heif-enc -q 50 -b 10 "$made/deep.png" "$made/negative.png" -o "$made/pages.heic" >/dev/null
  avifenc -s 10 "$made/alpha.png" "$made/alpha.avif" >/dev/null
  avifenc -s 10 --fps 10 "$small" "$made/negative.png" "$made/anim.avif" >/dev/null
  cjxl "$small" "$made/lossy.jxl" -d 2 --quiet
  cjxl "$made/anim.gif" "$made/anim.jxl" -d 0 --quiet
  convert "$small" "$made/small.tga"
  convert "$small" -monochrome "$made/small.wbmp"
  printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="20" viewBox="0 0 8 5">' \
    '<rect width="8" height="5" fill="#36c"/><circle cx="4" cy="2.5" r="2" fill="red" fill-opacity=".5"/>' \
    '<path d="M0 5L4 0L8 5z" stroke="#000" stroke-width=".2" fill="none"/><text x="1" y="4" font-size="2">Zt</text></svg>' \
    >"$made/drawing.svg"
  make_drawing_seeds "$made"
  make_icon_seed "$made"
  local file name control n=0
  for file in "$made"/*; do
    name=${file##*/}
    case $name in
    *.png) control=04 ;;
    *.gif) control=05 ;;
    *.webp) control=06 ;;
    *.tif) control=07 ;;
    *.svg) control=08 ;;
    *.heic) control=09 ;;
    *.avif) control=0a ;;
    *.jxl) control=0b ;;
    *.tga) control=0c ;;
    *.icns) control=0d ;;
    *.wbmp) control=0e ;;
    *) continue ;;
    esac
    seed "made-$name" "${control}0$((n % 7))" "$file"
    n=$((n + 1))
  done
  rm -rf "$made"
}

make_seeds() {
  rm -rf "$seeds"
  mkdir -p "$seeds"
  if [ ! -d "$testdata" ]; then
    echo "no $testdata: fuzzing from the saved findings only" >&2
    return
  fi
  local i=0 file size
  case $target in
  jpeg)
    # Options and events (see fuzz/JpegFuzzer.cpp): the defaults; 8 bits at 1:2 drawn from the
    # progress handler; gray, fast, 1:8 with progressive display; 1:4 cancelled at the third
    # event and encoded in gray.
    while read -r file; do
      for control in 0000 0520 3b00 0243; do seed "jpeg-$i-$control" "$control" "$file"; done
      i=$((i + 1))
    done < <(files jpg jpeg)
    ;;
  picture)
    # Format (0 BMP, 1 ICO, 2 EMF, 3 WMF, see fuzz/PictureFuzzer.cpp for the rest), then the
    # drawing rectangle, taken in turn.
    local format ext
    for format in 0:bmp 1:ico 2:emf 3:wmf; do
      ext=${format#*:}
      while read -r file; do
        seed "$ext-$i" "0${format%%:*}0$((i % 7))" "$file"
        i=$((i + 1))
      done < <(files "$ext")
    done
    # The EMF+ files of the corpus are longer than an input may be: they are cut into EMFs of
    # at most 60 000 bytes, each with a run of their records, so that the EMF+ player is fuzzed
    # from real records.
    local pieces=$dir/seeds/emfplus-pieces piece
    rm -rf "$pieces"
    mkdir -p "$pieces"
    while read -r file; do
      grep -q -a 'EMF+' "$file" || continue
      "$dir/fuzz/fuzz_seed_cutter" "$file" "$pieces/$i" 60000 >/dev/null || true
      i=$((i + 1))
    done < <(files emf | grep -v /corrupted/)
    for piece in "$pieces"/*.emf; do
      [ -e "$piece" ] || continue
      seed "emfplus-$(basename "$piece" .emf)" "020$((i % 7))" "$piece"
      i=$((i + 1))
    done
    rm -rf "$pieces"
    # The camera files of the corpus, hostile ones among them, as the containers they are built
    # on: TIFF (DNG, RW2 and the older ones) and ISO boxes (CR3), read by the TIFF and HEIF readers.
    while read -r file; do
      seed "raw-tiff-$i" "070$((i % 7))" "$file"
      seed "raw-heif-$i" "090$((i % 7))" "$file"
      i=$((i + 1))
    done < <(files cr2 cr3 crw dng raf rw2 nef mrw iiq x3f)
    # The same files through the RAW classes (LibRaw), and DNG files made whole by the tests'
    # writer, with a preview and without.
    while read -r file; do
      seed "raw-$i" "0f0$((i % 7))" "$file"
      i=$((i + 1))
    done < <(files cr2 cr3 crw dng raf rw2 nef mrw iiq x3f)
    local dngs=$dir/seeds/dng
    mkdir -p "$dngs"
    "$dir/fuzz/fuzz_dng_seed" "$dngs"
    for file in "$dngs"/*.dng; do
      seed "raw-made-$(basename "$file")" "0f0$((i % 7))" "$file"
      i=$((i + 1))
    done
    rm -rf "$dngs"
    make_format_seeds
    ;;
  stream)
    # Mode, budget (little-endian), failure, piece (see fuzz/StreamFuzzer.cpp): each file once
    # through a stream that never fails and once through one that fails half-way, the failure
    # and the piece size taken in turn.
    local modes
    while read -r file; do
      case ${file,,} in
      *.jpg | *.jpeg) modes="00 01 02 06" ;;
      *.bmp) modes="03" ;;
      *.ico) modes="04" ;;
      *) modes="05" ;;
      esac
      size=$(stat -c %s "$file")
      ((size <= 65536)) || continue
      for mode in $modes; do
        local half=$((size / 2)) piece=$(((i % 3) * 100))
        seed "$i-$mode-intact" "${mode}ffff0000" "$file"
        seed "$i-$mode-fails" "$mode$(printf '%02x%02x%02x%02x' $((half & 255)) $((half >> 8)) $((i % 4)) "$piece")" "$file"
        i=$((i + 1))
      done
    done < <(files jpg jpeg bmp ico emf wmf)
    seed "library-destination" 07ffff0000 "$testdata/jpeg-testimages/testorig.jpg"
    seed "memory-stream" 0810000100 "$testdata/jpeg-testimages/testorig.jpg"
    ;;
  metadata)
    # Mode (see fuzz/MetadataFuzzer.cpp): the camera containers and Exiv2's security reports of
    # the RAW corpus read as files, and written back with a rating, label and orientation; the
    # JPEG test images read and written the same way.
    while read -r file; do
      seed "raw-$i" 00 "$file"
      seed "raw-$i-written" "$(printf '%02x' $((4 | (i % 7) << 3 | (i % 4) << 6)))" "$file"
      i=$((i + 1))
    done < <(find "$testdata/raw" -type f ! -name '*.md' | LC_ALL=C sort)
    while read -r file; do
      seed "jpeg-$i" 00 "$file"
      seed "jpeg-$i-written" "$(printf '%02x' $((4 | (i % 7) << 3 | (i % 4) << 6)))" "$file"
      i=$((i + 1))
    done < <(files jpg jpeg | grep /jpeg-testimages/)
    ;;
  esac
}
make_seeds

# Limits: the fuzz programs allow bitmaps of 16 MiB and the JPEG library keeps its 1 GiB, so a
# single allocation beyond 1100 MB, a process beyond 2.5 GB or an input that takes more than
# 25 seconds is a finding.
options=(-timeout=25 -rss_limit_mb=2560 -malloc_limit_mb=1100 -print_final_stats=1)

if ((seconds == 0)); then
  inputs=()
  [ -d "$regressions" ] && mapfile -t -O "${#inputs[@]}" inputs < <(find "$regressions" -type f | LC_ALL=C sort)
  mapfile -t -O "${#inputs[@]}" inputs < <(find "$seeds" -type f | LC_ALL=C sort)
  if ((${#inputs[@]} == 0)); then
    echo "fuzz_$target: nothing to replay"
    exit 0
  fi
  echo "replaying ${#inputs[@]} inputs through fuzz_$target"
  exec "$program" "${options[@]}" "$@" "${inputs[@]}"
fi

corpus=$dir/corpus/$target
findings=$dir/findings/$target
mkdir -p "$corpus" "$findings"
# JPEG markers: most inputs of the JPEG and stream programs are JPEG files.
case $target in jpeg | stream) options+=(-dict=fuzz/jpeg.dict) ;; esac
folders=("$corpus" "$seeds")
[ -d "$regressions" ] && folders+=("$regressions")
exec "$program" "${options[@]}" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$findings/" "$@" "${folders[@]}"
