#!/bin/sh
# Runs a compile that only checks its file (-fsyntax-only writes no object)
# and then stamps the object the command names, so that the build takes the
# check as done until a file it read changes.
set -eu
"$@"
object=""
previous=""
for argument in "$@"; do
  [ "$previous" = "-o" ] && object="$argument"
  previous="$argument"
done
[ -z "$object" ] || : > "$object"
