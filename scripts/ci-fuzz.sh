#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang with ASan and UBSan) and runs each for
# FUZZ_SECONDS (30 by default), starting from the seed corpora in fuzz/corpus. Any crash, sanitizer
# report or broken check fails the run; the input that caused it is kept in build-fuzz/findings.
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
mkdir -p "$findings"
failed=0
for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    # New inputs go to a scratch corpus so the seeds in the repository stay as they are.
    scratch=build-fuzz/corpus/$target
    mkdir -p "$scratch"
    echo "== $target: ${seconds} s"
    if ! build-fuzz/fuzz/"$target" -max_total_time="$seconds" -seed="$seed" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$scratch" "$seeds"; then
        echo "!! $target failed; the input is in $findings" >&2
        failed=1
    fi
done
exit "$failed"
