#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the window's tests with ThreadSanitizer and runs them: the window decodes on a thread of
# its own, and thumbnails are made on more; and the metadata unit's tests, whose Exiv2 is shared
# by those threads. Tests start other programs (cjpeg, exiftool, a PDF
# reader) from a process with threads; die_after_fork=0 lets the child run on to its exec.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=${1:-build-tsan}
cmake -S . -B "$dir" -DSANITIZE_THREAD=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" -j"$(nproc)" --target viewer_tests platform_tests
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
ctest --test-dir "$dir/tests/viewer" --output-on-failure -j"$(nproc)"
ctest --test-dir "$dir/tests/platform" --output-on-failure -j"$(nproc)" -R '^Metadata'
