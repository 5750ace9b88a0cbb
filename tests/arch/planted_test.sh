#!/usr/bin/env bash
# The layer check on a small tree with planted faults: it must fail and name
# each one, file:line and arrow, exactly as expected.txt says.
# Usage: planted_test.sh LAYER_CHECK FIXTURE_FOLDER
set -u
check=$1
cd "$2" || exit 1
output=$("$check" . layers.tsv)
status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: the check ended with status $status, 1 expected; it said:" >&2
  echo "$output" >&2
  exit 1
fi
if ! diff -u expected.txt <(echo "$output"); then
  echo "FAIL: the check's findings differ from expected.txt (above)" >&2
  exit 1
fi
echo "the planted faults are found, each at its line"
