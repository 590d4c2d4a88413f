#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzz.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a
# bounded time from its committed seed corpus (fuzz/corpus/<target>). A
# crash, a sanitizer report, an input that takes over a second or an
# allocation over 256 MB fails the run; the input is kept under
# build/fuzz/runs/<target>/.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_TARGETS   targets to run, blank-separated (default: all)
#   CLANG          the clang++ to build with (default clang++-19)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
if [ -x /usr/bin/cmake ]; then cmake=/usr/bin/cmake; else cmake=cmake; fi
seconds=${FUZZ_SECONDS:-60}
clang=${CLANG:-clang++-19}

echo "== fuzz targets (clang, libFuzzer, ASan + UBSan)"
"$cmake" -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER="$clang" -DPV_BUILD_MODULE=OFF -DPV_BUILD_FUZZ=ON \
      -DPV_SANITIZE=address,undefined
"$cmake" --build build/fuzz -j "$jobs"

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<< "$FUZZ_TARGETS"
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

export UBSAN_OPTIONS=print_stacktrace=1
for target in "${targets[@]}"; do
  work="build/fuzz/runs/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  echo "== fuzz $target for ${seconds} s"
  if ! build/fuzz/fuzz/"$target"_fuzz -max_total_time="$seconds" -timeout=1 \
        -malloc_limit_mb=256 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$target" 2> "$work/log"; then
    tail -n 60 "$work/log"
    echo "fuzz $target failed; its input is in $work/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  echo "fuzz $target: $runs inputs, no fault"
done
