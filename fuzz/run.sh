#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/, writes their seed corpora and runs each
# target on its corpus. FUZZ_RUNS (default 20000) executions per target, or FUZZ_TIME
# seconds each when set; extra arguments go to every target (e.g. -jobs=4). FUZZ_PARALLEL
# targets run side by side (default 1).
# FUZZ_BUILD_DIR names another build directory; with FUZZ_PREBUILT=1 the targets already
# built there are run as they are (scripts/test.sh builds them with the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(ines savestate script keybinds debug_request chr_manifest)
if [ "${FUZZ_PREBUILT:-0}" != 1 ]; then
  CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTIS_FUZZ=ON \
    -DBRIVANTIS_TESTS=OFF -DBRIVANTIS_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target fuzz_seeds "${targets[@]/#/fuzz_}"
fi
corpus=$build/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/fuzz/fuzz_seeds" "$corpus/seeds" >/dev/null
limit=(-runs="${FUZZ_RUNS:-20000}")
if [ -n "${FUZZ_TIME:-}" ]; then limit=(-max_total_time="$FUZZ_TIME"); fi
# One target: its output in $work/$t.log, the summary lines (or the failure) on the console.
fuzz_one() {
  local t=$1
  shift
  mkdir -p "$corpus/$t"
  # A request longer than 1 KB finds nothing a shorter one does not, and runs slower.
  local extra=()
  [ "$t" = debug_request ] && extra=(-max_len=1024)
  # The text targets mutate with numbers at the limits of the integer types.
  case $t in script|keybinds|debug_request|chr_manifest) extra+=(-dict="$root/fuzz/numbers.dict") ;; esac
  # The targets run in a scratch directory: nothing they might write lands in the tree.
  # A small allocator quarantine doubles the speed of the allocation-heavy targets.
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16:max_malloc_fill_size=0 \
     "$build/fuzz/fuzz_$t" "${limit[@]}" "${extra[@]}" -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" "$@" \
     "$corpus/$t" "$corpus/seeds/$t" >"$work/$t.log" 2>&1); then
    # One write, so that targets running side by side do not mix their lines.
    printf '== fuzz_%s\n%s\n' "$t" "$(grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss)" "$work/$t.log")"
  else
    printf '== fuzz_%s\n%s\nfuzz_%s found a fault; the input is in %s\n' "$t" "$(tail -n 60 "$work/$t.log")" \
      "$t" "$build/fuzz-artifacts/" >&2
    return 1
  fi
}
mkdir -p "$build/fuzz-artifacts"
# FUZZ_PARALLEL targets at a time (default 1): each still runs its own time or runs.
parallel=${FUZZ_PARALLEL:-1}
failed=0
pids=()
for t in "${targets[@]}"; do
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
  fuzz_one "$t" "$@" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
