#!/usr/bin/env bash
# Installs what is missing, builds the program (not its tests or benchmarks) and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
SOREL_BUILD_TARGET=sorel "$here/scripts/build.sh"
exec "${SOREL_BUILD_DIR:-$here/build}/app/sorel" "$@"
