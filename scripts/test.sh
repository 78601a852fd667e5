#!/usr/bin/env bash
# Builds the scenario program and the container's tests (sanitizers, -O0) and runs them all with CTest.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
ctest --preset default
