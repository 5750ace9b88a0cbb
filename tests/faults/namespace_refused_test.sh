#!/usr/bin/env bash
# SaveOnRealFilesystems where the system refuses a private mount namespace
# (played by running `false` as unshare): skipped with the reason outside CI,
# failed with it under CI=true.
# Usage: namespace_refused_test.sh SAVE_FAULT_TESTS
set -u
tests=$1
export KIRANO_TEST_UNSHARE=false
reason='no private mount namespace here (false -rm ended with 1)'
fault=0

output=$(env -u CI "$tests" --gtest_filter='SaveOnRealFilesystems.*' 2>&1)
status=$?
if [ "$status" -ne 0 ] || ! grep -qF '[  SKIPPED ] 2 tests' <<<"$output" ||
  ! grep -qF "$reason" <<<"$output"; then
  echo "FAIL: outside CI both cases must be skipped with the reason (status $status):" >&2
  echo "$output" >&2
  fault=1
fi

output=$(CI=true "$tests" --gtest_filter='SaveOnRealFilesystems.*' 2>&1)
status=$?
if [ "$status" -eq 0 ] || ! grep -qF '[  FAILED  ] 2 tests' <<<"$output" ||
  ! grep -qF "$reason; CI=true needs every test to run" <<<"$output"; then
  echo "FAIL: under CI=true both cases must fail with the reason (status $status):" >&2
  echo "$output" >&2
  fault=1
fi
[ "$fault" -eq 0 ] && echo "a refused namespace skips outside CI and fails under CI=true"
exit "$fault"
