#!/usr/bin/env bash
# Installs the module into a virtual environment (.venv) with the first
# Python 3.12 or later found (scripts/find_python.sh) and runs the example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/find_python.sh
[ -x .venv/bin/python ] || "$PYTHON" -m venv .venv
.venv/bin/python -m pip install -q --upgrade pip
# A build folder of its own keeps later runs incremental.
.venv/bin/python -m pip install -q -C build-dir="$root/build/example" .
.venv/bin/python examples/first_chart.py
