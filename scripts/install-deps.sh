#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian 12 packages the project needs, only those that are missing.
# Usage: install-deps.sh [fuzz]   ("fuzz" adds clang and its libFuzzer and sanitizer runtimes)
set -euo pipefail
packages=(
  g++ cmake pkg-config
  qt6-base-dev qt6-base-dev-tools
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libqt6svg6
  qt6-svg-dev qt6-image-formats-plugins libheif-dev libavif-dev libjxl-dev libtiff-dev libwebp-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs
  libglib2.0-dev
  libuemf-dev libpng-dev libspng-dev zlib1g-dev libseccomp-dev libraw-dev
  libexiv2-dev liblcms2-dev libxcb1-dev
  liblcms2-utils libimage-exiftool-perl icc-profiles-free libgs-common xvfb
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  poppler-utils
  imagemagick webp libtiff-tools libheif-examples libavif-bin libjxl-tools
  libraw-bin dcraw
  libgdk-pixbuf2.0-bin
  librsvg2-bin
  desktop-file-utils appstream
  dbus libglib2.0-bin
  dpkg-dev file
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
