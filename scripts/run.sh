#!/usr/bin/env bash
# Builds the scenario program and runs it; arguments go to the program (a scenario name, a tag such
# as "[graph t]", --list-tests, -r junit ...). Exits with the program's status. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh >&2
cmake --preset default >&2
cmake --build --preset default --parallel "$(nproc)" --target test_rvk >&2
exec build/test/test_rvk "$@"
