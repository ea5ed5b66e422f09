#!/usr/bin/env bash
# Configures and builds Sorel into build/ (or $SOREL_BUILD_DIR): everything, or only the
# target named in $SOREL_BUILD_TARGET.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOREL_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${SOREL_BUILD_TYPE:-RelWithDebInfo}" "$@"
targets=()
if [[ -n "${SOREL_BUILD_TARGET:-}" ]]; then targets=(--target "$SOREL_BUILD_TARGET"); fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
