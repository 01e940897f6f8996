#!/bin/sh
# Runs one libFuzzer program for a fixed number of inputs, from the kept inputs of its target
# (seeds and past findings) and with a fixed seed, so that a run repeats the last one. New
# inputs go to a scratch folder emptied first; a finding is written to the findings folder. The
# base container holds 10 MB: one allocation of 128 MiB for it is a fault, as is an input that
# runs 30 s.
#   run_fuzzer.sh <program> <target> <fuzz folder> <scratch folder> <findings folder> <runs>
set -eu
program=$1 target=$2 fuzz=$3 scratch=$4 findings=$5 runs=$6
rm -rf "$scratch"
mkdir -p "$scratch" "$findings"
set -- -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=128 -artifact_prefix="$findings/$target-"
# The engine's targets share one dictionary; the other formats have none.
if [ -f "$fuzz/engine.dict" ]; then set -- "$@" -dict="$fuzz/engine.dict"; fi
set -- "$@" "$scratch"
for kept in "$fuzz/corpus/$target" "$fuzz/regressions/$target"; do
  if [ -d "$kept" ]; then set -- "$@" "$kept"; fi
done
exec "$program" "$@"
