#!/usr/bin/env bash
# Builds and runs every test: the engine's GoogleTest suite through CTest,
# then one abi3 wheel of the module, built by the newest Python 3.12 or
# later found (scripts/find_python.sh), tested with pytest under every one
# found; the module's link is checked under each CMake generator, top-level
# and as another project's subdirectory (scripts/check_link.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/find_python.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Debian's own CMake when present (3.25 or later), else whatever is on PATH.
if [ -x /usr/bin/cmake ]; then cmake=/usr/bin/cmake ctest=/usr/bin/ctest; else cmake=cmake ctest=ctest; fi

echo "== engine layout (each folder includes only the folders before it)"
"$PYTHON" scripts/check_layout.py

echo "== engine tests"
"$cmake" -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPV_BUILD_MODULE=OFF -DPV_BUILD_TESTS=ON -DPV_BUILD_BENCH=ON
"$cmake" --build build/tests -j "$jobs"
"$ctest" --test-dir build/tests --output-on-failure -j "$jobs"

# The one wheel is built by the newest Python found and tested under every
# one, so a wheel built on a newer Python is shown to run on an older one.
# It is built from a copy of the checkout under a folder whose name holds
# shell and glob characters and a comma, so the build is shown to take its
# path as data (the shell would stop at the unbalanced quote, a glob would
# match nothing, the compiler driver would split a -Wl, option at the
# comma); the copy is made read-only and checked afterwards for anything
# the build wrote into it (root ignores the permissions, the check does
# not). Its "$(" is not followed by a bare name and ")": CMake itself
# takes that for a make variable and cannot build any project there.
# Debian's own CMake builds it where present, the oldest one the build
# supports; elsewhere the one scikit-build-core finds.
source_copy="$root/build/source copy (1), a&id&b'c[1]\$(echo x)\$d\`e"
wheel_path=$PATH
[ "$cmake" = cmake ] || wheel_path="$(dirname "$cmake"):$PATH"
echo "== module wheel (Python 3.12 limited API, built by $("$NEWEST_PYTHON" -V))"
for old in build/source\ copy*; do  # this copy or one under an older name
  if [ -d "$old" ]; then chmod -R u+w "$old"; rm -rf "$old"; fi
done
mkdir -p "$source_copy"
tar -cf - --exclude=./build --exclude='./.venv*' --exclude=./.git . | tar -xf - -C "$source_copy"
chmod -R a-w "$source_copy"
touch build/wheel-stamp
"$NEWEST_PYTHON" -m venv build/venv-build
build/venv-build/bin/python -m pip install -q --upgrade pip
rm -rf build/wheelhouse
PATH=$wheel_path build/venv-build/bin/python -m pip wheel -q --no-deps -w build/wheelhouse \
  -C build-dir="$root/build/wheel" "$source_copy"
wheel_cmake=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' build/wheel/CMakeCache.txt)
echo "built with $("$wheel_cmake" --version | head -n 1) ($wheel_cmake)"
if [ "$cmake" != cmake ] && [ "$(realpath "$wheel_cmake")" != "$(realpath "$cmake")" ]; then
  echo "the wheel was built by $wheel_cmake, not by $cmake" >&2
  exit 1
fi
wheel=$(ls build/wheelhouse/pellinorvane_engine-*-cp312-abi3-*.whl)
echo "built $wheel"
echo "== the module's link under each generator, top-level and as a subproject"
"$PYTHON" scripts/check_link.py "$cmake" "$NEWEST_PYTHON" "$source_copy" "$root/build/link" "$wheel"
written=$(find "$source_copy" -newer build/wheel-stamp)
if [ -n "$written" ]; then
  echo "the wheel's build wrote into its source folder:" >&2
  echo "$written" >&2
  exit 1
fi

for py in "${PYTHONS[@]}"; do
  version=$("$py" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  echo "== module tests under Python $version"
  venv="build/venv-$version"
  "$py" -m venv "$venv"
  "$venv/bin/python" -m pip install -q --upgrade pip
  "$venv/bin/python" -m pip install -q pytest
  "$venv/bin/python" -m pip install -q --force-reinstall --no-deps "$wheel"
  (cd tests/python && "$root/$venv/bin/python" -m pytest -q -p no:cacheprovider .)
done
