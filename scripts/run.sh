#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with the given arguments. The
# program runs in the caller's working directory: relative paths in the arguments, rom.cfg,
# the logs and C:/temp/ are taken from there, not from the repository.
# With BRIVANTIS_BUILD_DIR set, the program built there is run as it stands (nothing is
# installed, configured or built).
set -euo pipefail
source "$(dirname "$0")/build_program.sh"
prepare_build brivantis
exec "$build/brivantis" "$@"
