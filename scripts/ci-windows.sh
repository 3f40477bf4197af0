#!/usr/bin/env bash
# The Windows files and their checks: the build, signed with a throwaway certificate so that
# signing and its check run (against that certificate as the only CA; ci-wine-window.sh checks the
# installed programs and uninstaller against it too), then each of them under wine. CI runs this
# beside its Linux steps: with PELLAM_QT_PID it first waits for that process, the static Qt's
# build, to end, and shows its log (PELLAM_QT_LOG).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ci-step.sh
if [ -n "${PELLAM_QT_PID:-}" ]; then
    started=$SECONDS
    tail --pid="$PELLAM_QT_PID" -f /dev/null
    cat "${PELLAM_QT_LOG:-/dev/null}"
    prefix=$(tail -n1 "${PELLAM_QT_LOG:-/dev/null}" 2>/dev/null || true)
    [ -f "$prefix/.complete" ] || { echo "the static Qt for Windows did not build" >&2; exit 1; }
    echo "== ci: waited $((SECONDS - started)) s for the static Qt for Windows"
fi
signing=$(mktemp -d)
trap 'rm -rf "$signing"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Pellam USB CI" \
    -keyout "$signing/key.pem" -out "$signing/cert.pem" 2>/dev/null
PELLAM_SIGN_PASSWORD=$(head -c 12 /dev/urandom | base64)
export PELLAM_SIGN_PASSWORD PELLAM_SIGN_PKCS12=$signing/ci.p12 PELLAM_SIGN_CA=$signing/cert.pem
openssl pkcs12 -export -in "$signing/cert.pem" -inkey "$signing/key.pem" \
    -passout env:PELLAM_SIGN_PASSWORD -out "$PELLAM_SIGN_PKCS12"
step bash scripts/windows-build.sh
step bash scripts/ci-wine.sh
step bash scripts/ci-wine-driver.sh
step bash scripts/ci-wine-settings.sh
step bash scripts/ci-wine-window.sh
