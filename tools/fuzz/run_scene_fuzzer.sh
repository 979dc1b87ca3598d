#!/usr/bin/env bash
# Fuzzes the scene walker, the objects' first-draw preparation and (with EGL) their drawing
# for a given time under AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz/run_scene_fuzzer.sh [seconds (default 600)] [extra libFuzzer options...]
# e.g. two fuzzing processes for 25 minutes: tools/fuzz/run_scene_fuzzer.sh 1500 -jobs=2 -workers=2
# (their logs go to fuzz-<n>.log in the work folder).
# Builds with clang in ORBISCOPE_FUZZ_BUILD_DIR (default build-fuzz), seeds from the scene
# writer's fixtures, keeps the growing corpus in the build folder and writes any finding to
# its findings/ folder (each finding then becomes a writer-made fixture in the tests).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${ORBISCOPE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
TIME="${1:-600}"
shift || true

if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DORBISCOPE_CORE_ONLY=ON -DORBISCOPE_SANITIZE=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$BUILD" -j "${ORBISCOPE_FUZZ_BUILD_JOBS:-2}" --target scene_parser_fuzzer scene_fuzz_seeds

WORK="$BUILD/scene-fuzz"
mkdir -p "$WORK/seeds" "$WORK/corpus" "$WORK/findings"
"$BUILD/tools/fuzz/scene_fuzz_seeds" "$WORK/seeds"

cd "$WORK"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$BUILD/tools/fuzz/scene_parser_fuzzer" -max_total_time="$TIME" -max_len=16384 -timeout=10 \
    -dict="$ROOT/tools/fuzz/scene.dict" -artifact_prefix="$WORK/findings/" -print_final_stats=1 \
    "$@" "$WORK/corpus" "$WORK/seeds"
