# Sourced by CI's scripts: `step COMMAND...` runs a step and prints its time.
step() {
    local started=$SECONDS
    echo "== ci: $*"
    "$@"
    echo "== ci: $* took $((SECONDS - started)) s"
}
