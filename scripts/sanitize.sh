#!/usr/bin/env bash
# The engine tests and the Python suite (under the first Python 3.12 or later
# found by scripts/find_python.sh) once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded tests in a build with
# ThreadSanitizer. Any report fails the run.
#   scripts/sanitize.sh [address|thread]   (default: both, in that order)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/find_python.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ -x /usr/bin/cmake ]; then cmake=/usr/bin/cmake ctest=/usr/bin/ctest; else cmake=cmake ctest=ctest; fi
modes=("${@:-address thread}")
read -r -a modes <<< "${modes[*]}"

# A build of the engine tests and of the module itself (not a wheel): the
# suite imports the module from the build folder.
build() {  # $1 folder, $2 sanitizers, then the targets (default: all)
  local folder=$1 sanitizers=$2
  shift 2
  "$cmake" -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPV_SANITIZE="$sanitizers" -DPV_BUILD_TESTS=ON -DPV_BUILD_MODULE=ON \
        -DPython3_EXECUTABLE="$PYTHON"
  if [ $# -gt 0 ]; then
    "$cmake" --build "$folder" -j "$jobs" --target "$@"
  else
    "$cmake" --build "$folder" -j "$jobs"
  fi
}

venv=build/venv-sanitize
if [ ! -x "$venv/bin/python" ]; then
  "$PYTHON" -m venv "$venv"
  "$venv/bin/python" -m pip install -q pytest
fi

# The interpreter itself is not instrumented: the sanitizer's runtime is
# preloaded so that it comes first, and the interpreter's own deliberate
# leaks at exit are not reported.
pytest_with() {  # $1 build folder, $2 runtime library, then pytest arguments
  local build=$1 runtime
  runtime=$(g++ -print-file-name="$2")
  shift 2
  (cd tests/python &&
   PYTHONPATH="$root/$build" LD_PRELOAD="$runtime" ASAN_OPTIONS=detect_leaks=0 \
   "$root/$venv/bin/python" -m pytest -q -p no:cacheprovider "$@")
}

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for mode in "${modes[@]}"; do
  case "$mode" in
    address)
      echo "== engine tests and Python suite under ASan + UBSan"
      build build/asan address,undefined
      "$ctest" --test-dir build/asan --output-on-failure -j "$jobs"
      # The sanitizer's allocator takes no lock around fork, so a child forked
      # while another thread allocates can wait on it for good: the fork
      # tests run only in the plain builds (and fork_tests, whose fork meets
      # no allocation, runs above).
      pytest_with build/asan libasan.so --ignore=test_fork.py .
      ;;
    thread)
      echo "== threaded tests under TSan"
      build build/tsan thread engine_tests pellinorvane_engine
      export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
      build/tsan/engine_tests --gtest_filter='*Thread*:*Concurrent*'
      # Python 3.13 starts its threads joinable and never joins the daemon
      # threads it ends at exit, which ThreadSanitizer reports as leaks; the
      # module itself starts no threads.
      TSAN_OPTIONS="$TSAN_OPTIONS:report_thread_leaks=0" \
        pytest_with build/tsan libtsan.so -k thread .
      ;;
    *)
      echo "unknown mode $mode (address or thread)" >&2
      exit 2
      ;;
  esac
done
