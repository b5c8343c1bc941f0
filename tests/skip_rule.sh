#!/usr/bin/env bash
# A skipped test is reported as skipped (exit 77, which CTest shows as
# "Skipped"), and fails the run where the environment says CI, unless it says
# no CI machine could run it.
#   tests/skip_rule.sh PROBE
set -u
probe=$1
fail() { echo "FAIL: $*"; echo "$output"; exit 1; }

output=$(env -u CI "$probe" 2>&1); status=$?
[ "$status" -eq 77 ] || fail "outside CI a skip should exit 77, not $status"
grep -q "skipped: SkipProbe.SkipsWhereItCannotRun: nothing to run against here" <<<"$output" ||
  fail "the skipped test is not named with its reason"

for ci in true 1 yes; do
  output=$(CI=$ci "$probe" 2>&1); status=$?
  [ "$status" -eq 1 ] || fail "with CI=$ci a skip should fail the run, not exit $status"
  grep -q "FAILED, skipped in CI: SkipProbe.SkipsWhereItCannotRun" <<<"$output" ||
    fail "with CI=$ci the skip is not reported as a failure"
  grep -q "FAILED, skipped in CI: SkipProbe.SkipsEverywhereInCi" <<<"$output" &&
    fail "with CI=$ci a skip no CI machine could avoid failed"
done

output=$(CI=true "$probe" --gtest_filter='SkipProbe.Passes:SkipProbe.SkipsEverywhereInCi' 2>&1); status=$?
[ "$status" -eq 77 ] || fail "a skip no CI machine could avoid should stay a skip in CI, not exit $status"

for ci in false 0 ""; do
  output=$(CI=$ci "$probe" 2>&1); status=$?
  [ "$status" -eq 77 ] || fail "CI=\"$ci\" is no CI: a skip should exit 77, not $status"
done
echo "skips are reported, and fail the run in CI"
