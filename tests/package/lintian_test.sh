#!/bin/sh
# lintian finds no error and no warning in the package. Its informational
# tags are shown, not failed on: the build leaves the hardening flags of
# Debian's own package builds (bindnow, fortify) to whoever packages it for
# the distribution.
#   lintian_test.sh PACKAGE.deb
set -eu
report=$(mktemp)
trap 'rm -f "$report"' EXIT INT TERM
status=0
lintian --fail-on error,warning --display-info "$1" >"$report" 2>&1 || status=$?
grep -v '^running with root privileges' "$report" || true
exit "$status"
