#!/usr/bin/env bash
# Installs what is missing, builds Sorel with its tests and runs them all.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "${SOREL_BUILD_DIR:-$here/build}"
ctest --output-on-failure -j "$(nproc)" --no-tests=error
