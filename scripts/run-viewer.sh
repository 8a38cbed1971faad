#!/usr/bin/env bash
# Sets up, builds and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
exec build/viewer/zarvenko
