#!/usr/bin/env bash
# Configures and builds one configuration into build/<config>.
#   release  optimised, every target
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     ThreadSanitizer
#   fuzz     the libFuzzer programs only: clang 14, libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
config=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$config"
targets=()

case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DKELVANE_SANITIZE=address,undefined" -DKELVANE_BUILD_BENCH=OFF) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_SANITIZE=thread -DKELVANE_BUILD_BENCH=OFF) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
                 "-DKELVANE_SANITIZE=address,undefined"
                 "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$root/tests/engine/fuzz/coverage_ignorelist.txt"
                 -DKELVANE_FUZZ=ON -DKELVANE_BUILD_BENCH=OFF)
           targets=(--target kelvane_fuzzers) ;;
  *) echo "unknown configuration: $config (release, asan, tsan, fuzz)" >&2; exit 2 ;;
esac

# A compiler cache, where one is installed, makes rebuilds in several checkouts cheap.
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$root"
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build" -G Ninja -DKELVANE_WERROR=ON "${args[@]}" > /dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
