#!/usr/bin/env bash
# Builds the Debian package from the tree scripts/test.sh tested, installs it on this machine (CI
# runs as root) and runs what it installed: pellam-cli on an installed example bench, pellam
# offscreen (its settings must land in the user's folder), then desktop-file-validate,
# appstreamcli and lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
fail() {
    echo "ci-package: $*" >&2
    exit 1
}

# The tree scripts/test.sh built and tested, configured for /usr: only what knows its install
# folder is built again. The package's programs are stripped (-O2, as Debian builds).
build=build
[ -f "$build/CMakeCache.txt" ] || fail "no build: run scripts/test.sh first"
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j2
rm -f "$build"/pellam_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/pellam_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found: ${debs[*]}"
deb=$(realpath "${debs[0]}")
# The Windows lane may be installing at the same moment: wait for apt's lock.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --reinstall "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
docs=/usr/share/doc/pellam
for file in /usr/bin/pellam /usr/bin/pellam-cli /usr/share/man/man1/pellam.1.gz \
    /usr/share/man/man1/pellam-cli.1.gz $docs/copyright $docs/examples/bench-spi.ini \
    /usr/share/icons/hicolor/scalable/apps/pellam.svg; do
    [ -e "$file" ] || fail "the package did not install $file"
done

echo "== the installed CLI"
[ "$(/usr/bin/pellam-cli chips | wc -l)" -eq 29 ] || fail "pellam-cli chips does not list 29 chips"
# The bench keeps its chips' images beside itself, so it runs from a writable copy.
cp $docs/examples/bench-spi.ini "$work/"
head -c 131072 /dev/urandom >"$work/image.bin"
(
    cd "$work"
    pellam-cli --sim bench-spi.ini program -q -c 25C1024 -p SPI-BIG image.bin
    pellam-cli --sim bench-spi.ini verify -q -c 25C1024 -p SPI-BIG image.bin
    cmp image.bin spi-25c1024.bin  # the simulated chip kept what was written
) || fail "program/verify on the installed example bench failed"

echo "== the installed window keeps its settings in the user's folder"
mkdir "$work/home" && mkdir -m 700 "$work/run"
# pellam closes its window on SIGTERM (and saves its settings); timeout then exits 124.
status=0
HOME="$work/home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    timeout 5 /usr/bin/pellam || status=$?
[ "$status" -eq 124 ] || fail "pellam ended with $status before it was stopped"
grep -q '^DevIndex=1' "$work/home/.config/pellam/pellam.ini" ||
    fail "pellam did not save its settings in ~/.config/pellam/pellam.ini"
[ ! -e /usr/bin/pellam.ini ] || fail "pellam wrote its settings beside itself in /usr/bin"

echo "== desktop entry, AppStream metadata, lintian"
desktop-file-validate /usr/share/applications/*pellam*.desktop
appstreamcli validate --no-net /usr/share/metainfo/*pellam*.metainfo.xml
# Errors fail; warnings are shown. Running as root is what CI does, so lintian may.
lintian --allow-root --tag-display-limit 0 "$deb" | tee "$work/lintian.txt"
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian found errors"; fi

echo "ci-package: passed in $((SECONDS - started)) s"
