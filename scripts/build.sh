#!/usr/bin/env bash
# Configures and builds one configuration into build/<config>.
#   release  optimised, every target
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     ThreadSanitizer
set -euo pipefail
config=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$config"

case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DKELVANE_SANITIZE=address,undefined" -DKELVANE_BUILD_BENCH=OFF) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_SANITIZE=thread -DKELVANE_BUILD_BENCH=OFF) ;;
  *) echo "unknown configuration: $config (release, asan, tsan)" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DKELVANE_WERROR=ON "${args[@]}" > /dev/null
cmake --build "$build" --parallel "$(nproc)"
