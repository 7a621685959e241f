# Sourced by run.sh and try.sh: `prepare_build TARGET...` sets `build` to the build folder.
# With BRIVANTIS_BUILD_DIR set, that build is used as it stands (nothing is installed,
# configured or built); otherwise what is missing is installed and the targets are built in
# build/ of the repository.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prepare_build() {
  if [ -n "${BRIVANTIS_BUILD_DIR:-}" ]; then
    build=$BRIVANTIS_BUILD_DIR
    return
  fi
  build=$root/build
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTIS_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@"
}
