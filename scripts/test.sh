#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs its tests; fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
passed=0
failed=0

scripts/install-deps.sh

run_tests() { # config, ctest label arguments...
  local config=$1; shift
  echo "== $config: building"
  scripts/build.sh "$config"
  echo "== $config: testing"
  local log="build/$config/ctest.log" status=0
  ctest --test-dir "build/$config" --output-on-failure --parallel "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  # "95% tests passed, 1 tests failed out of 20"
  local summary total bad
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$summary" ]; then
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  if [ "$status" -ne 0 ]; then
    echo "$passed passed, $((failed > 0 ? failed : 1)) failed"
    exit "$status"
  fi
}

# The soak runs (label "soak") take far longer and are left to be run by hand.
run_tests release -LE soak
# The sanitizer builds cover the layers below the windows, and every parser fed hostile input.
run_tests asan -L 'platform|engine|keystore|fileman|fuzz' -LE soak
# ThreadSanitizer runs the tests that exercise the engine's threads.
run_tests tsan -L concurrency --no-tests=ignore
# libFuzzer runs each engine fuzz target for a fixed number of inputs.
run_tests fuzz -L libfuzzer -LE soak
echo "All configurations passed."
echo "$passed passed, $failed failed"
