#!/usr/bin/env bash
# Runs the tests on a loaded machine: busy processes beside them (twice the cores' count, or
# $SOREL_LOAD), so that a test that leans on timing or on how the threads are scheduled shows
# it. Runs on an existing build (build/, or $SOREL_BUILD_DIR). Not part of CI.
#
#   scripts/loaded.sh binaries [N] [name...]  every test binary (or the named ones) whole in one
#                                              process, --gtest_repeat=N (3) --gtest_shuffle
#   scripts/loaded.sh ctest [N]                the whole suite N times (3) at ctest -j$(nproc)
#                                              --schedule-random
#   scripts/loaded.sh filter N binary pattern  one binary's tests matching the pattern, N runs
#
# Each run's output is kept in <build>/loaded/; the script ends non-zero when any run failed
# and names each failed run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOREL_BUILD_DIR:-$here/build}"
busy="${SOREL_LOAD:-$((2 * $(nproc)))}"
# A binary that hangs fails its run instead of stalling the script (seconds).
limit="${SOREL_LOADED_TIMEOUT:-3600}"
mode="${1:-binaries}"
shift || true
out="$build/loaded"
mkdir -p "$out"

loaders=()
stopLoad() {
  for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stopLoad EXIT
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  loaders+=("$!")
done
echo "$busy busy processes beside the tests ($(nproc) cores)"

failed=()
runBinary() { # runBinary <binary> <log> <gtest arguments...>
  local binary="$1" log="$2"
  shift 2
  # As CTest runs them: the offscreen platform and UTC (the test main sets up the rest).
  if QT_QPA_PLATFORM=offscreen TZ=UTC timeout "$limit" "$binary" "$@" >"$log" 2>&1; then
    echo "passed: $(basename "$binary") $* ($(grep -c '^\[       OK \]' "$log") tests run)"
  else
    echo "FAILED: $(basename "$binary") $* (see $log)"
    grep -E '^\[  FAILED  \]|Failure$' "$log" | sort | uniq -c | head -20 || true
    failed+=("$(basename "$binary")")
  fi
}

case "$mode" in
  binaries)
    repeat="${1:-3}"
    shift || true
    mapfile -t binaries < <(find "$build/tests" -type f -executable -name '*_test' | sort)
    for binary in "${binaries[@]}"; do
      name="$(basename "$binary")"
      if (($# > 0)) && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
      runBinary "$binary" "$out/$name.log" --gtest_repeat="$repeat" --gtest_shuffle
    done
    ;;
  ctest)
    runs="${1:-3}"
    for ((run = 1; run <= runs; run++)); do
      log="$out/ctest-$run.log"
      if (cd "$build" && ctest -j "$(nproc)" --schedule-random --output-on-failure \
            --no-tests=error >"$log" 2>&1); then
        echo "passed: ctest run $run ($(grep -o '[0-9]*% tests passed.*' "$log" || true))"
      else
        echo "FAILED: ctest run $run (see $log)"
        grep -E '\*\*\*Failed|\*\*\*Timeout|Not Run' "$log" || true
        failed+=("ctest run $run")
      fi
    done
    ;;
  filter)
    if (($# != 3)); then
      echo "usage: scripts/loaded.sh filter N binary pattern" >&2
      exit 2
    fi
    runs="$1" name="$2" pattern="$3"
    binary="$(find "$build/tests" -type f -executable -name "$name" | head -1)"
    [[ -n "$binary" ]] || { echo "no test binary named $name" >&2; exit 2; }
    runBinary "$binary" "$out/$name-filter.log" --gtest_filter="$pattern" \
      --gtest_repeat="$runs"
    ;;
  *)
    echo "usage: scripts/loaded.sh binaries [N] [name...] | ctest [N] | filter N binary pattern" >&2
    exit 2
    ;;
esac

if ((${#failed[@]} > 0)); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "every run passed"
