#!/bin/sh
# Runs one libFuzzer program for a fixed number of inputs, from the kept inputs of its target
# (seeds and past findings) and with a fixed seed, so that a run repeats the last one. New
# inputs go to a scratch folder emptied first; a finding is written to the findings folder. The
# base container holds 10 MB: one allocation of 128 MiB for it is a fault, as is an input that
# runs 30 s.
#   run_fuzzer.sh <program> <target> <fuzz folder> <scratch folder> <findings folder> <runs> [jobs]
# With jobs above 1 (the soak runs), libFuzzer's fork mode shares the runs out among that many
# processes at a time, which exchange what they find; the first finding ends the run.
# Otherwise the program runs on one processor, chosen from the target's name among those this
# process may use (KELVANE_FUZZ_CPU names another, or "any" for none): the engine hands its
# journal groups between threads, and on one processor each hand-over is a direct switch instead
# of a wake-up on another processor, which on a busy machine waits for that processor first.
set -eu
program=$1 target=$2 fuzz=$3 scratch=$4 findings=$5 runs=$6 jobs=${7:-1}
cpu=${KELVANE_FUZZ_CPU:-}
if [ "$jobs" -gt 1 ]; then cpu=any; fi
if [ -z "$cpu" ] && command -v taskset > /dev/null; then
  pick=$(printf '%s' "$target" | cksum | cut -d' ' -f1)
  cpu=$(awk -v pick="$pick" '/^Cpus_allowed_list:/ {
      n = split($2, parts, ",")
      for (i = 1; i <= n; ++i) {
        if (split(parts[i], range, "-") == 1) range[2] = range[1]
        for (c = range[1]; c <= range[2]; ++c) cpus[count++] = c
      }
    } END { if (count) print cpus[pick % count] }' /proc/self/status)
fi
pinned=
if [ -n "$cpu" ] && [ "$cpu" != any ]; then pinned="taskset -c $cpu"; fi
rm -rf "$scratch"
mkdir -p "$scratch" "$findings"
set -- -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=128 -artifact_prefix="$findings/$target-"
if [ "$jobs" -gt 1 ]; then set -- "$@" -fork="$jobs"; fi
# The engine's targets share one dictionary; the other formats have none.
if [ -f "$fuzz/engine.dict" ]; then set -- "$@" -dict="$fuzz/engine.dict"; fi
set -- "$@" "$scratch"
for kept in "$fuzz/corpus/$target" "$fuzz/regressions/$target"; do
  if [ -d "$kept" ]; then set -- "$@" "$kept"; fi
done
exec $pinned "$program" "$@"
