#!/usr/bin/env bash
# Runs the leak probe under the suppressions the sanitizer stage uses and passes
# only when LeakSanitizer reports the probe's own allocation.
set -u
probe=$1
suppressions=$2
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:log_path=stderr"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
report=$("$probe" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: the probe's leak was not reported (exit 0)"
  echo "$report"
  exit 1
fi
if ! grep -q "LeakSanitizer: detected memory leaks" <<<"$report" ||
   ! grep -q "LeakFromTheClickHandler" <<<"$report"; then
  echo "FAIL: no leak report naming the probe's allocation (exit $status)"
  echo "$report"
  exit 1
fi
echo "the probe's leak was reported, as expected:"
grep -A6 "^Direct leak" <<<"$report"
