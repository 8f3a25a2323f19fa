# Stages of a test run: each stage builds and runs one part of the suite, and
# the run ends with one summary line over every stage that ran.
#
# Sourced by scripts/test and scripts/test-sanitizers. A failing stage does not
# stop the run: the later stages still report, so one CI run shows every
# failure. The ctest results of each stage land in $KIV_TEST_RESULTS (a
# folder shared by a script and the scripts it calls, so that only the
# outermost prints the summary), and the LastTest.log of a failing stage is
# kept in test-logs/ at the top of the checkout.

if [[ -z "${KIV_TEST_RESULTS:-}" ]]; then
  KIV_TEST_RESULTS=$(mktemp -d "${TMPDIR:-/tmp}/kiv-test-results.XXXXXX")
  export KIV_TEST_RESULTS
  kiv_summary_owner=1
else
  kiv_summary_owner=0
fi
kiv_test_logs="$PWD/test-logs"

# Marks a stage failed; the reason is shown in the summary line.
stage_failed() {
  printf '%s (%s)\n' "$1" "$2" >>"$KIV_TEST_RESULTS/failed-stages"
}

# Runs a command as a stage without ctest entries of its own (a build, the
# fuzz seeds).
run_stage() {
  local name="$1"
  shift
  echo "== $name"
  if ! "$@"; then
    stage_failed "$name" "exit $?"
    return 1
  fi
}

# How many ctest entries run at once; a caller may raise it for a stage whose
# tests mostly wait.
ctest_jobs=$(nproc)

# Builds a preset (optionally only some targets) and runs its ctest entries;
# returns 2 when the build failed, 1 when a test failed.
# Usage: ctest_stage NAME PRESET "BUILD-TARGETS" CTEST-ARGS...
ctest_stage() {
  local name="$1" preset="$2" targets="$3"
  shift 3
  echo "== $name"
  local build=(cmake --build --preset "$preset" -j "$(nproc)")
  [[ -n "$targets" ]] && build+=(--target $targets)
  if ! cmake --preset "$preset" >/dev/null || ! "${build[@]}"; then
    stage_failed "$name" "build failed"
    return 2
  fi
  local junit="$KIV_TEST_RESULTS/$name.xml"
  if ! ctest --preset "$preset" -j "$ctest_jobs" --output-junit "$junit" "$@"; then
    stage_failed "$name" "tests failed"
    local dir=build
    [[ "$preset" == default ]] || dir="build-$preset"
    if [[ -f "$dir/Testing/Temporary/LastTest.log" ]]; then
      mkdir -p "$kiv_test_logs"
      cp "$dir/Testing/Temporary/LastTest.log" "$kiv_test_logs/$name-LastTest.log"
      echo "== $name: the whole test log is kept in test-logs/$name-LastTest.log"
    fi
    return 1
  fi
}

# Prints the summary line (only in the outermost script) and returns non-zero
# when any stage failed.
finish_stages() {
  local failed=0
  [[ -s "$KIV_TEST_RESULTS/failed-stages" ]] && failed=1
  if ((kiv_summary_owner)); then
    python3 "$(dirname "${BASH_SOURCE[0]}")/test_summary.py" "$KIV_TEST_RESULTS"
    rm -rf "$KIV_TEST_RESULTS"
  fi
  return "$failed"
}
