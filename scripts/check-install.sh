#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and validates what lands there: the program, the
# desktop entry, the AppStream metadata and the icon in every size. Usage: check-install.sh
# [build-dir] (default build-package, as scripts/package.sh leaves it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}
id=io.github.zarvenko.Tavlimo
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$dir" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/zarvenko"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
grep -qx "MimeType=image/jpeg;image/bmp;image/vnd.microsoft.icon;image/emf;image/wmf;" \
  "$prefix/share/applications/$id.desktop"
icons="$prefix/share/icons/hicolor"
grep -q "<svg" "$icons/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$icons/${size}x${size}/apps/$id.png" | grep -q "^PNG image data, $size x $size," \
    || { echo "missing or wrong icon: ${size}x${size}" >&2; exit 1; }
done
echo "Installed files valid: $(find "$prefix" -type f | wc -l) files under a temporary prefix"
