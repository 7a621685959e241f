#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTIS_TESTS=OFF -DBRIVANTIS_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/brivantis "$@"
