#!/usr/bin/env bash
# The simulator, CLI and production tests (rounds run one thread per unit) under ThreadSanitizer:
# configures the tsan preset, builds only what those tests need, and runs them. Any race fails
# the run.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
cmake --preset tsan
cmake --build --preset tsan
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for suite in sim cli production; do
    ctest --test-dir build-tsan/tests/$suite --output-on-failure --no-tests=error -j2
done
echo "ci-tsan: $((SECONDS - start)) s"
