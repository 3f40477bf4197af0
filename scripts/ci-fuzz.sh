#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang with ASan and UBSan) and runs each for
# FUZZ_SECONDS (30 by default), starting from the seed corpora in fuzz/corpus, two at a time (each
# runs on one core). Any crash, sanitizer report or broken check fails the run; the input that
# caused it is kept in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# A fixed seed makes a run repeatable; FUZZ_SEED=0 picks a new one each time, for longer hunts.
seed=${FUZZ_SEED:-1}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset fuzz "${launcher[@]}"
cmake --build --preset fuzz

findings=build-fuzz/findings
logs=build-fuzz/logs
mkdir -p "$findings" "$logs"
# fuzz TARGET: runs one target into its log; the log's end and a line on failure are printed.
fuzz() {
    local target=$1 seeds=fuzz/corpus/$1 code=0
    # New inputs go to a scratch corpus so the seeds in the repository stay as they are.
    local scratch=build-fuzz/corpus/$target
    mkdir -p "$scratch"
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -seed="$seed" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$scratch" "$seeds" >"$logs/$target.log" 2>&1 || code=$?
    echo "== $target: ${seconds} s"
    if [ "$code" -ne 0 ]; then
        cat "$logs/$target.log"
        echo "!! $target failed; the input is in $findings" >&2
        return 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$logs/$target.log" || true
}
export -f fuzz
export seconds seed findings logs
failed=0
ls fuzz/corpus | xargs -P 2 -I{} bash -c 'fuzz {}' || failed=1
exit "$failed"
