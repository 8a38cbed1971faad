#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs a built tree into a temporary prefix and validates what lands there: the program and
# its decoder helper, the
# desktop entry, the AppStream metadata with the project's licence, the Debian copyright file,
# the icon in every size, and the thumbnailer with its entry, which must make a thumbnail of a
# metafile without a display. Usage: check-install.sh
# [build-dir] (default build-package, as scripts/package.sh leaves it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}
id=io.github.zarvenko.Tavlimo
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$dir" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/zarvenko"
# The decoder helper, where the installed viewer looks for it; started by hand it refuses.
test -x "$prefix/libexec/zarvenko/zarvenko-decoder"
if "$prefix/libexec/zarvenko/zarvenko-decoder" 2>/dev/null; [ $? -ne 2 ]; then
  echo "the installed decoder helper does not refuse a start without its socket" >&2; exit 1
fi
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
grep -q "^MimeType=image/jpeg;image/bmp;image/vnd.microsoft.icon;image/emf;image/wmf;image/png;.*image/heif;.*image/jxl;.*image/x-adobe-dng;.*image/x-canon-cr2;" \
  "$prefix/share/applications/$id.desktop"
grep -q "<project_license>GPL-2.0-or-later</project_license>" "$prefix/share/metainfo/$id.metainfo.xml"
grep -q "^License: GPL-2+$" "$prefix/share/doc/zarvenko/copyright"
grep -q "Copyright: .*Zarvenko Tavlimo developers" "$prefix/share/doc/zarvenko/copyright"
icons="$prefix/share/icons/hicolor"
grep -q "<svg" "$icons/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$icons/${size}x${size}/apps/$id.png" | grep -q "^PNG image data, $size x $size," \
    || { echo "missing or wrong icon: ${size}x${size}" >&2; exit 1; }
done

test -x "$prefix/bin/zarvenko-thumbnailer"
entry="$prefix/share/thumbnailers/zarvenko.thumbnailer"
for line in "[Thumbnailer Entry]" "TryExec=zarvenko-thumbnailer" "Exec=zarvenko-thumbnailer -s %s %i %o"; do
  grep -qxF "$line" "$entry" || { echo "thumbnailer entry lacks: $line" >&2; exit 1; }
done
grep -q "^MimeType=image/emf;image/x-emf;image/wmf;image/x-wmf;application/x-msmetafile;image/heif;image/heic;image/avif;image/jxl;.*image/x-adobe-dng;.*image/x-nikon-nef;" "$entry" \
  || { echo "thumbnailer entry lacks its MIME types" >&2; exit 1; }
# A HEIC photo, made from a shared photo, as the installed thumbnailer reads it through libheif.
photo=../shared/photos/glow-2560x1600-baseline-420.jpg
if [ -f "$photo" ] && command -v heif-enc >/dev/null; then
  convert "$photo" -resize 320x200 "$work/photo.png"
  heif-enc -q 60 "$work/photo.png" -o "$work/photo.heic" >/dev/null
  env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/zarvenko-thumbnailer" -s 128 "$work/photo.heic" "$work/heic.png"
  file -b "$work/heic.png" | grep -q "^PNG image data, 128 x 80," \
    || { echo "the installed thumbnailer made no 128 x 80 PNG of a HEIC photo" >&2; exit 1; }
fi
metafile=../shared/testdata/metafiles/libuemf/test_libuemf_ref.wmf
if [ -f "$metafile" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/zarvenko-thumbnailer" -s 128 "$metafile" "$work/thumbnail.png"
  file -b "$work/thumbnail.png" | grep -Eq "^PNG image data, (128 x [0-9]+|[0-9]+ x 128)," \
    || { echo "the installed thumbnailer made no 128-pixel PNG of $metafile" >&2; exit 1; }
fi
echo "Installed files valid: $(find "$prefix" -type f | wc -l) files under a temporary prefix"
