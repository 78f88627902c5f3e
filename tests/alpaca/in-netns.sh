#!/bin/sh
# Runs a command in a network namespace of its own, with loopback up, so a
# test can use a standard port without meeting the computer's own servers.
# Exits 77 (skipped) where namespaces are not allowed (not root).
unshare -n true 2>/dev/null || exit 77
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
