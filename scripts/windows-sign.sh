#!/usr/bin/env bash
# Signs one Windows program in place with osslsigncode and checks the signature; run by
# scripts/windows-build.sh for each file it signs, and by makensis for the uninstaller it writes.
# It reads what windows-build.sh sets:
#   PELLAM_SIGN_PKCS12         the PKCS#12 file with the certificate and its key
#   PELLAM_SIGN_PASSWORD_FILE  a file holding its password, which never goes on a command line
#   PELLAM_SIGN_TIMESTAMP      an RFC 3161 timestamp server's URL, or empty for no timestamp
#   PELLAM_SIGN_VERIFY_CA      the CA certificates the signature, and its timestamp, are checked
#                              against
set -euo pipefail
file=$1
timestamp=()
checks=(-CAfile "$PELLAM_SIGN_VERIFY_CA")
if [ -n "${PELLAM_SIGN_TIMESTAMP:-}" ]; then
    timestamp=(-ts "$PELLAM_SIGN_TIMESTAMP")
    checks+=(-TSA-CAfile "$PELLAM_SIGN_VERIFY_CA")
fi
osslsigncode sign -pkcs12 "$PELLAM_SIGN_PKCS12" -readpass "$PELLAM_SIGN_PASSWORD_FILE" -h sha256 \
    -n "Pellam USB" "${timestamp[@]}" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
# A timestamp that does not verify leaves verify's exit code at 0: its own line must say ok.
report=$(osslsigncode verify -in "$file" "${checks[@]}" 2>&1) &&
    { [ ${#timestamp[@]} -eq 0 ] || grep -q '^Timestamp Server Signature verification: ok' <<<"$report"; } || {
    echo "windows-sign: the signature of $file does not verify:" >&2
    printf '%s\n' "$report" >&2
    exit 1
}
