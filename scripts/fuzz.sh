#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer targets (clang, build-fuzz) with
# their seed corpora and runs each target in turn for SECONDS from a fresh
# corpus, then prints per target the inputs run, the coverage (edges), the
# features and the corpus size at the end.
#   scripts/fuzz.sh SECONDS [--no-seeds] [TARGET ...]
# --no-seeds starts every target from an empty corpus (to compare). Logs,
# corpora and any crash, leak or timeout input are kept in
# build-fuzz/campaign/<target> (campaign-empty/ without seeds); the script
# fails when a target found one.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh SECONDS [--no-seeds] [TARGET ...]" >&2; exit 2; }
[ "$#" -ge 1 ] || usage
seconds=$1
shift
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
seeds=1
targets=()
for arg in "$@"; do
  case "$arg" in
    --no-seeds) seeds=0 ;;
    -*) usage ;;
    *) targets+=("$arg") ;;
  esac
done

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DORVEL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
list=$build/tests/fuzz/fuzz-targets.txt
campaign=$build/campaign
[ "$seeds" = 1 ] || campaign=$build/campaign-empty

declare -a rows
status=0
while read -r name seedDir dict; do
  if [ "${#targets[@]}" -gt 0 ] && [[ ! " ${targets[*]} " =~ " $name " ]]; then
    continue
  fi
  dir=$campaign/$name
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$dir/")
  [ "$dict" != - ] && args+=(-dict="$dict")
  dirs=("$dir/corpus")
  [ "$seeds" = 1 ] && dirs+=("$seedDir")
  echo "fuzz.sh: $name for ${seconds}s$([ "$seeds" = 1 ] && echo ' from its seeds' || echo ' from an empty corpus')" >&2
  result=ok
  "$build/tests/fuzz/$name" "${args[@]}" "${dirs[@]}" >"$dir/log" 2>&1 || result="FAILED (see $dir/log)"
  [ "$result" = ok ] || status=1
  # The last status line ("#RUNS DONE cov: C ft: F corp: N/SIZE ...") and the final statistics.
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  rows+=("$(printf '%-22s %12s %8s %8s %8s  %s' "$name" "${runs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$result")")
done <"$list"

printf '%-22s %12s %8s %8s %8s  %s\n' target runs cov features corpus result
printf '%s\n' "${rows[@]}"
exit "$status"
