#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs its tests; fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/install-deps.sh

run_tests() { # config, ctest label arguments...
  local config=$1; shift
  echo "== $config: building"
  scripts/build.sh "$config"
  echo "== $config: testing"
  ctest --test-dir "build/$config" --output-on-failure --parallel "$jobs" "$@"
}

run_tests release
# The sanitizer builds cover the layers below the windows.
run_tests asan -L 'platform|engine|keystore|fileman'
# ThreadSanitizer runs the tests that exercise the engine's threads.
run_tests tsan -L concurrency --no-tests=ignore
echo "All configurations passed."
