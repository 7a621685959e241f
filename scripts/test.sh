#!/usr/bin/env bash
# Installs what is missing, builds the program, the tests and the fuzz targets under
# AddressSanitizer and UndefinedBehaviorSanitizer in one clang build (build-test/), runs each
# fuzz target briefly on its corpus, then runs all tests (under a virtual X server; each
# layer's tests in a few shard processes, the host's and the end-to-end ones one by one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# clang (installed by deps.sh for the fuzz targets) builds the sanitized suite in about half
# the time gcc takes; developer builds keep the system compiler, so both are exercised. The
# benchmarks are no test and are left out; the fuzz targets share the tests' game objects.
cmake -S . -B build-test -DCMAKE_CXX_COMPILER=clang++ -DBRIVANTIS_SANITIZE=ON -DBRIVANTIS_WERROR=ON \
  -DBRIVANTIS_TEST_SHARDS=ON -DBRIVANTIS_BENCH=OFF -DBRIVANTIS_FUZZ=ON >/dev/null
cmake --build build-test -j"$(nproc)"
# Each fuzz target runs its 10 seconds; as many side by side as there are cores.
FUZZ_BUILD_DIR=$PWD/build-test FUZZ_PREBUILT=1 FUZZ_PARALLEL=$(nproc) FUZZ_TIME=${FUZZ_TIME:-10} fuzz/run.sh
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-test --output-on-failure -j"$(nproc)"
