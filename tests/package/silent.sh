#!/bin/sh
# Runs a validator and passes only when it succeeds without a word: a
# warning counts as much as an error.
out=$("$@" 2>&1)
status=$?
[ -z "$out" ] || printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
