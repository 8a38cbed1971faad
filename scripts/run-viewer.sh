#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds the program alone (no tests, no benchmarks) and starts it; arguments go to the
# program. A second start finds the build done and starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target zarvenko
exec build/viewer/zarvenko "$@"
