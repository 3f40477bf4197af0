#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into its own
# folder and runs it, GUI tests included; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset sanitize -DPELLAM_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build --preset sanitize
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset sanitize --no-tests=error -j2
echo "Sanitized test suite: $(($(date +%s) - started)) s"
