#!/usr/bin/env bash
# Tries the program without the game's ROM: installs what is missing, builds the program and
# the world writer, writes the synthetic world cartridge with its save states to
# build/world/ (world.nes, states/busy.sav, states/boss.sav) and runs the program on it with
# the given options, in the caller's working directory.
#   ./scripts/try.sh                                           # the window, from power-on
#   ./scripts/try.sh --loadstate build/world/states/boss.sav   # straight into a boss fight
# With BRIVANTIS_BUILD_DIR set, the build there is used as it stands (nothing is installed,
# configured or built) and the world goes to its world/ folder.
set -euo pipefail
source "$(dirname "$0")/build_program.sh"
prepare_build brivantis world_writer
world=$build/world
mkdir -p "$world"
echo "[try] Writing the world cartridge and its save states to $world/"
"$build/tests/world_writer" "$world/world.nes" "$world/states" >/dev/null
echo "[try] $world/world.nes, $world/states/busy.sav, $world/states/boss.sav"
exec "$build/brivantis" "$world/world.nes" "$@"
