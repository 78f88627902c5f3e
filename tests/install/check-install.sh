#!/bin/sh
# Installs the build into a temporary prefix and looks for what a person's
# desktop needs: the programs, the desktop entry, the icon, the examples,
# and what INDI needs: indi_varno_dravo and its driver list entry.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
missing=0
for file in bin/varno-dravo bin/varno-dravo-sim bin/indi_varno_dravo share/indi/indi_varno_dravo.xml \
            share/applications/varno-dravo.desktop \
            share/icons/hicolor/48x48/apps/varno-dravo.png \
            share/icons/hicolor/256x256/apps/varno-dravo.png \
            share/doc/varno_dravo/examples/60-varno-dravo.rules.example \
            share/doc/varno_dravo/examples/varno-dravo.service; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; missing=1; }
done
[ -x "$prefix/bin/varno-dravo" ] || { echo "bin/varno-dravo is not executable"; missing=1; }
grep -q "^ExecStart=.*/bin/varno-dravo --headless" "$prefix/share/doc/varno_dravo/examples/varno-dravo.service" ||
    { echo "the service example starts no varno-dravo"; missing=1; }
"$prefix/bin/varno-dravo" --version | grep -q "^varno-dravo " || { echo "the installed program does not run"; missing=1; }
"$prefix/bin/indi_varno_dravo" --version | grep -q "^varno-dravo " || { echo "indi_varno_dravo does not run"; missing=1; }
grep -q '<devGroup group="Focusers">' "$prefix/share/indi/indi_varno_dravo.xml" &&
    grep -q '<device label="VARNO DRAVO">' "$prefix/share/indi/indi_varno_dravo.xml" &&
    grep -q '>indi_varno_dravo</driver>' "$prefix/share/indi/indi_varno_dravo.xml" ||
    { echo "the INDI driver list entry does not offer indi_varno_dravo under Focusers"; missing=1; }
exit $missing
