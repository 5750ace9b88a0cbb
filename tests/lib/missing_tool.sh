#!/usr/bin/env bash
# A test that cannot run because a tool is missing: outside CI it is skipped
# (exit 77, the tests' SKIP_RETURN_CODE) with a message saying why; under
# CI=true it fails, so a broken CI machine cannot drop tests quietly.
# Usage: missing_tool.sh TOOL [PACKAGE]
tool=$1
package=${2:-$1}
if [ "${CI:-}" = "true" ]; then
  echo "FAIL: $tool is not installed (package $package); CI=true needs every test to run" >&2
  exit 1
fi
echo "SKIP: $tool is not installed (package $package); install it with scripts/setup.sh test" >&2
exit 77
