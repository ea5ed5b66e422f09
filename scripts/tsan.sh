#!/usr/bin/env bash
# Builds Sorel with ThreadSanitizer into build-tsan/ (or $SOREL_TSAN_BUILD_DIR) and runs the
# threaded tests under it: the bootstraps, the tag-life correction, the data manager, the job
# runners, the settings and the connection, the loaders, the report runner, the run control, the
# main window and the multi-run mode, the report texts parsed on the worker and the panels'
# background reads.
# Not part of CI.
#
#   scripts/tsan.sh                   build, then run every threaded test binary
#   scripts/tsan.sh app_window_test   build, then run only the named binaries
#
# Every test runs in a process of its own, as CTest runs it. A binary passes when each of its
# tests passes and ThreadSanitizer reports nothing: no lock-order inversion and no data race.
# Each test's output is kept in build-tsan/tsan/<binary>/<test>.log. $SOREL_TSAN_JOBS sets the
# parallel jobs of the build and of the runs (8), $SOREL_TSAN_TIMEOUT a test's time limit in
# seconds (900).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOREL_TSAN_BUILD_DIR:-$here/build-tsan}"
jobs="${SOREL_TSAN_JOBS:-8}"
limit="${SOREL_TSAN_TIMEOUT:-900}"

binaries=(
  estimation/modeled/estimation_modeled_test
  estimation/correction/estimation_correction_test
  estimation/taglife/estimation_taglife_test
  estimation/jobs/estimation_jobs_test
  estimation/compute/estimation_compute_test
  framework/jobs/framework_jobs_test
  framework/db/framework_db_test
  framework/settings/framework_settings_test
  framework/report/framework_report_test
  studydb/loaders/studydb_loaders_test
  reports/compute/reports_compute_test
  panels/taglife/panels_taglife_test
  panels/mixing/panels_mixing_test
  panels/plots/panels_plots_test
  app/window/app_window_test
  app/window/app_window_runs_test
  app/window/app_run_controller_test
  app/windows/app_windows_test
  app/multirun/app_multirun_test
)
if (($# > 0)); then
  chosen=()
  for name in "$@"; do
    for binary in "${binaries[@]}"; do
      [[ "$(basename "$binary")" == "$name" ]] && chosen+=("$binary")
    done
  done
  binaries=("${chosen[@]}")
fi

mkdir -p "$build/tsan"
# Qt is not built with ThreadSanitizer: it sees none of Qt's own memory accesses, nor the
# synchronisation of Qt's mutexes (futexes, not pthreads) and of the atomics inside Qt's
# libraries: a QThread's wait() that finds the thread already finished, the event queue that
# carries queued signals and posted events, the reference counts Qt drops inside itself. Only
# reports whose two sides meet through such synchronisation alone are suppressed, each below
# with its reason. The SQL driver (libqsqlite, libQt5Sql) is never among them: its shared state
# is guarded by the study connection's lock in the project's code, so a race there is the
# project's.
cat >"$build/tsan/suppressions.txt" <<'EOF'
# The memory functions (malloc, free, memcpy) that Qt's core, GUI, widget and test libraries
# call on their own data: a buffer that a worker filled and Qt frees or copies on the GUI
# thread after the queued signal or posted event that carried it (or after the thread's end).
# The project's own accesses to such memory are still checked.
called_from_lib:libQt5Core.so
called_from_lib:libQt5Gui.so
called_from_lib:libQt5Widgets.so
called_from_lib:libQt5Test.so
# The slot object of a queued connection from a worker's local sender: the GUI thread calls it
# from the posted event and drops that event's reference inside Qt; the worker frees it when its
# sender goes.
race:QObjectPrivate::ConnectionData::deleteOrphaned
# The window's destructor cancels and wait()s for each worker, then deletes what the worker
# used (the dock reports the report runner wrote). That wait() returns on Qt's mutex alone when
# the thread has already finished.
race:SorelWindow::~SorelWindow
# A test's QSignalSpy on QThread::finished records on the finishing thread, inside Qt's own end
# of the thread after run() has returned; the test reads the spy after wait(), which is ordered
# after that end by Qt's mutex alone.
race:QSignalSpy::appendArgs
# A runner's finished() is emitted on its own thread inside Qt's end of the thread, which reads
# the runner's meta-object; its owner deletes it after wait(), which returns on Qt's mutex alone
# when the thread has already finished.
race:zor::ThreadRunner::metaObject
EOF

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  >"$build/tsan/configure.log"
targets=()
for binary in "${binaries[@]}"; do targets+=("$(basename "$binary")"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen TZ=UTC
export TSAN_OPTIONS="suppressions=$build/tsan/suppressions.txt second_deadlock_stack=1 history_size=4 halt_on_error=0 report_signal_unsafe=0 exitcode=66"

# Each test in a process of its own, as CTest runs them; $jobs at a time.
run_test() {
  local binary="$1" test="$2" log="$3"
  local status=0
  timeout "$limit" "$binary" --gtest_filter="$test" >"$log" 2>&1 || status=$?
  echo "$status" >"$log.status"
}
export -f run_test
export limit

failed=0
for binary in "${binaries[@]}"; do
  name="$(basename "$binary")"
  logs="$build/tsan/$name"
  rm -rf "$logs"
  mkdir -p "$logs"
  "$build/tests/$binary" --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
    while read -r test; do
      printf '%s\0%s\0%s\0' "$build/tests/$binary" "$test" "$logs/${test//\//_}.log"
    done | xargs -0 -n 3 -P "$jobs" bash -c 'run_test "$@"' _
  tests=0 failures=() reported=()
  for status in "$logs"/*.log.status; do
    tests=$((tests + 1))
    log="${status%.status}"
    if grep -q '^WARNING: ThreadSanitizer' "$log"; then
      reported+=("$log")
    elif [[ "$(cat "$status")" != 0 ]]; then
      failures+=("$log")
    fi
  done
  if ((${#failures[@]} + ${#reported[@]} > 0)); then
    failed=1
    echo "$name: $tests tests, ${#failures[@]} failed, ${#reported[@]} with reports"
    for log in "${failures[@]}" "${reported[@]}"; do echo "  $log"; done
    if ((${#reported[@]} > 0)); then
      grep -h '^WARNING: ThreadSanitizer' "${reported[@]}" | sed 's/ (pid=[0-9]*)//' | sort | uniq -c
    fi
  else
    echo "$name: $tests tests passed, no reports"
  fi
done
exit "$failed"
