#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with the given arguments. The
# program runs in the caller's working directory: relative paths in the arguments, rom.cfg,
# the logs and C:/temp/ are taken from there, not from the repository.
# With BRIVANTIS_BUILD_DIR set, the program built there is run as it stands (nothing is
# installed, configured or built).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${BRIVANTIS_BUILD_DIR:-}" ]; then
  build=$BRIVANTIS_BUILD_DIR
else
  build=$root/build
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTIS_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target brivantis
fi
exec "$build/brivantis" "$@"
