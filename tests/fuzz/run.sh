#!/usr/bin/env bash
# run.sh TARGET SEEDS WORK MAX_LEN: fuzzes for MUSICDISK_FUZZ_SECONDS (30 by
# default), growing a corpus in WORK from the committed SEEDS, which stay as
# they are. A crash, leak, timeout or memory blow-up fails the run and leaves
# the input in WORK/artifacts.
set -uo pipefail
target=$1 seeds=$2 work=$3 max_len=$4
mkdir -p "$work/corpus" "$work/artifacts"
if ! "$target" -max_total_time="${MUSICDISK_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds" >"$work/log" 2>&1; then
  tail -n 150 "$work/log"
  echo "FAIL: $(basename "$target"); the input is in $work/artifacts"
  exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ +DONE' "$work/log"
echo "corpus: $(ls "$work/corpus" | wc -l) inputs"
