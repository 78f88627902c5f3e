#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a network namespace of its own, with loopback up, so a
# test can use a standard port without meeting the computer's own servers.
# Where namespaces are not allowed (not root), says so in one line and
# exits 77 (skipped).
if ! refusal=$(unshare -n true 2>&1); then
    echo "skipped: needs a network namespace of its own, which this system refuses (${refusal:-unshare -n failed}); run the tests as root to include it"
    exit 77
fi
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
