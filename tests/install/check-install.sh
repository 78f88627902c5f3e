#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and looks for what a person's
# desktop needs (the programs, the desktop entry that starts quietly, its
# AppStream metainfo, the icon, the man pages), what INDI needs
# (indi_varno_dravo and its driver list entry), the systemd units and the
# udev rule, each checked by the tool its readers use where it is here;
# the windowed library in the private library folder, found by the
# installed program on a display; uninstalls it and finds nothing left.
# Then builds the Debian package from the same install rules, checks its
# contents and lintian's verdict (no error, no warning, no hardening tag),
# extracts it with dpkg -x and runs the extracted programs, headless and
# on a display.
set -eu
build=$1
appstream_id=$2
source=$3
private_libdir=$4
windowed=$private_libdir/varno-dravo-windows.so
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
# A tool the test needs: scripts/install-deps.sh test installs it.
need() { command -v "$1" >/dev/null || fail "$1 is missing (scripts/install-deps.sh test installs it)"; }
# Starts the driver $1 on its simulator, headless ($2 headless) or on Qt's
# offscreen display ($2 offscreen, which loads the windowed library), until
# it serves Alpaca; then ends it with SIGTERM. $3 names it in a failure.
serves() {
    log=$scratch/driver.log
    headless=
    [ "$2" = headless ] && headless=--headless
    HOME=$scratch XDG_CONFIG_HOME=$scratch/config timeout 20 env QT_QPA_PLATFORM=offscreen "$1" \
        --simulate $headless --quiet-start --alpaca-port 0 --settings "$scratch/settings.ini" >"$log" 2>&1 &
    driver=$!
    for _ in $(seq 100); do
        grep -q "Alpaca server on" "$log" && break
        sleep 0.1
    done
    grep -q "Alpaca server on" "$log" || { cat "$log"; fail "$3 did not start"; }
    kill -TERM "$driver" 2>/dev/null || true
    wait "$driver" || fail "$3 did not end cleanly on SIGTERM: $(cat "$log")"
    ! grep -q "cannot load the windows" "$log" || fail "$3 did not find its windowed library: $(cat "$log")"
}

metainfo=share/metainfo/$appstream_id.metainfo.xml
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/varno-dravo bin/varno-dravo-sim bin/indi_varno_dravo share/indi/indi_varno_dravo.xml \
            share/applications/varno-dravo.desktop "$metainfo" \
            share/icons/hicolor/48x48/apps/varno-dravo.png \
            share/icons/hicolor/256x256/apps/varno-dravo.png \
            share/man/man1/varno-dravo.1.gz share/man/man1/varno-dravo-sim.1.gz \
            share/man/man1/indi_varno_dravo.1.gz \
            lib/systemd/user/varno-dravo.service lib/systemd/system/varno-dravo.service \
            lib/udev/rules.d/60-varno-dravo.rules \
            share/doc/varno-dravo/copyright "$windowed"; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/varno-dravo" ] || fail "bin/varno-dravo is not executable"
# A menu start and the units start quietly; the command line keeps the boxes.
grep -qx "Exec=varno-dravo --quiet-start" "$prefix/share/applications/varno-dravo.desktop" ||
    fail "the desktop entry does not start quietly: $(grep Exec "$prefix/share/applications/varno-dravo.desktop")"
grep -qx "ExecStart=$prefix/bin/varno-dravo --headless --quiet-start" "$prefix/lib/systemd/user/varno-dravo.service" ||
    fail "the user unit does not start the varno-dravo of its prefix quietly: $(grep ExecStart "$prefix/lib/systemd/user/varno-dravo.service")"
grep -q "^ExecStart=$prefix/bin/varno-dravo --headless --quiet-start --settings " "$prefix/lib/systemd/system/varno-dravo.service" ||
    fail "the system unit does not start the varno-dravo of its prefix quietly: $(grep ExecStart "$prefix/lib/systemd/system/varno-dravo.service")"
rule=$prefix/lib/udev/rules.d/60-varno-dravo.rules
for line in 'TAG+="uaccess"' 'ENV{ID_MM_DEVICE_IGNORE}="1"' 'SYMLINK+="varno-dravo"' 'ENV{VARNO_DRAVO}!="1", GOTO="varno_dravo_end"'; do
    grep -qF "$line" "$rule" || fail "the udev rule lacks $line"
done
need systemd-analyze
if command -v systemd-analyze >/dev/null; then
    # Only the units' own faults count: the container may lack a user manager.
    for unit in user system; do
        report=$(MANPATH=$prefix/share/man systemd-analyze verify "$prefix/lib/systemd/$unit/varno-dravo.service" 2>&1 | grep "varno-dravo.service:" || true)
        [ -z "$report" ] || fail "systemd-analyze verify, the $unit unit: $report"
    done
fi
need appstreamcli
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/$metainfo" >"$scratch/appstream.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
fi
report=$(desktop-file-validate "$prefix/share/applications/varno-dravo.desktop" 2>&1) ||
    fail "desktop-file-validate: $report"
"$prefix/bin/varno-dravo" --version | grep -q "^varno-dravo " || fail "the installed program does not run"
"$prefix/bin/indi_varno_dravo" --version | grep -q "^varno-dravo " || fail "indi_varno_dravo does not run"
"$prefix/bin/varno-dravo-sim" --version | grep -q "^varno-dravo-sim " || fail "varno-dravo-sim --version"
serves "$prefix/bin/varno-dravo" offscreen "the installed driver on a display"
grep -q '<devGroup group="Focusers">' "$prefix/share/indi/indi_varno_dravo.xml" &&
    grep -q '<device label="VARNO DRAVO">' "$prefix/share/indi/indi_varno_dravo.xml" &&
    grep -q '>indi_varno_dravo</driver>' "$prefix/share/indi/indi_varno_dravo.xml" ||
    fail "the INDI driver list entry does not offer indi_varno_dravo under Focusers"
# man finds the pages where the prefix keeps them, and groff reads them without a warning.
for page in varno-dravo varno-dravo-sim indi_varno_dravo; do
    MANPATH=$prefix/share/man man -w "$page" >/dev/null 2>&1 || fail "man does not find $page"
done
for page in varno-dravo varno-dravo-sim; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
MANWIDTH=80 man -l "$prefix/share/man/man1/varno-dravo.1.gz" 2>/dev/null |
    grep -q "VARNO_DRAVO_OPTIONS" || fail "man varno-dravo does not tell of VARNO_DRAVO_OPTIONS"

# Uninstalled, the prefix holds nothing of ours: no file, no folder.
# (what the uninstall target runs; the test leaves the build's own tree alone)
cmake -DMANIFEST="$build/install_manifest.txt" -DCREATED="$build/install_created_folders.txt" \
      -P "$source/cmake/Uninstall.cmake" >"$scratch/uninstall.log" 2>&1 ||
    fail "the uninstall target failed: $(cat "$scratch/uninstall.log")"
left=$(find "$prefix" 2>/dev/null || true)
[ -z "$left" ] || fail "left after the uninstall: $left"

# The Debian package.
cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; exit 1; }
deb=$(ls "$scratch"/package/varno-dravo_*_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; /\/$/d' | sort >"$scratch/contents"
for file in usr/bin/varno-dravo usr/bin/varno-dravo-sim usr/bin/indi_varno_dravo \
            usr/share/indi/indi_varno_dravo.xml usr/share/applications/varno-dravo.desktop "usr/$metainfo" \
            usr/share/icons/hicolor/16x16/apps/varno-dravo.png \
            usr/share/icons/hicolor/256x256/apps/varno-dravo.png \
            usr/share/man/man1/varno-dravo.1.gz usr/share/man/man1/varno-dravo-sim.1.gz \
            usr/share/man/man1/indi_varno_dravo.1.gz \
            usr/share/doc/varno-dravo/copyright usr/share/doc/varno-dravo/changelog.gz \
            usr/lib/systemd/user/varno-dravo.service usr/lib/systemd/system/varno-dravo.service \
            usr/lib/udev/rules.d/60-varno-dravo.rules "usr/$windowed"; do
    grep -qx "$file" "$scratch/contents" || fail "not in the package: $file"
done
outside=$(grep -v "^usr/\(bin\|share\|lib/systemd/user\|lib/systemd/system\|lib/udev/rules.d\|$private_libdir\)/" "$scratch/contents" || true)
[ -z "$outside" ] || fail "in the package outside /usr/bin, /usr/share, the private library folder and the units' and rules' folders: $outside"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the windowed library's Qt widgets are not among the package's Depends"
dpkg-deb -f "$deb" Depends | grep -q "libqt6core6" || fail "no Qt library among the package's Depends"
dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "the package has no long description"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/varno-dravo/copyright | grep -q "^License: GPL-3.0-or-later$" ||
    fail "the copyright file names no licence"

need lintian
if command -v lintian >/dev/null; then
    lintian --allow-root -I "$deb" >"$scratch/lintian.log" 2>&1 || true
    cat "$scratch/lintian.log"
    ! grep -q "^[EW]: " "$scratch/lintian.log" || fail "lintian reports errors or warnings"
    ! grep -q "^I: .* hardening-" "$scratch/lintian.log" || fail "lintian finds the programs built without hardening"
fi

extracted=$scratch/extracted
dpkg -x "$deb" "$extracted"
# The package's menu entry and units start quietly too.
grep -qx "Exec=varno-dravo --quiet-start" "$extracted/usr/share/applications/varno-dravo.desktop" ||
    fail "the packaged desktop entry does not start quietly"
grep -qx "ExecStart=/usr/bin/varno-dravo --headless --quiet-start" "$extracted/usr/lib/systemd/user/varno-dravo.service" ||
    fail "the packaged user unit does not start /usr/bin/varno-dravo quietly"
grep -q "^ExecStart=/usr/bin/varno-dravo --headless --quiet-start --settings " "$extracted/usr/lib/systemd/system/varno-dravo.service" ||
    fail "the packaged system unit does not start /usr/bin/varno-dravo quietly"
"$extracted/usr/bin/varno-dravo-sim" --version | grep -q "^varno-dravo-sim " || fail "the packaged simulator does not run"
# The packaged driver on its packaged simulator, until it serves Alpaca,
# headless and on a display, where it finds its windowed library under
# the prefix it was extracted to.
serves "$extracted/usr/bin/varno-dravo" headless "the packaged driver"
serves "$extracted/usr/bin/varno-dravo" offscreen "the packaged driver on a display"
exit $failed
