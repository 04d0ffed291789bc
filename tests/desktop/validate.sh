#!/bin/sh
# The desktop entry and the AppStream data pass the desktop's own validators, hints included.
# Usage: validate.sh FILE.desktop FILE.metainfo.xml
set -u
status=0
out=$(desktop-file-validate "$1" 2>&1) || status=1
# It exits 0 on warnings and hints; the app's entry has none.
[ -n "$out" ] && { printf '%s\n' "$out"; status=1; }
appstreamcli validate --no-net --explain "$2" || status=1
[ $status -eq 0 ] && echo "validate: $(basename "$1") and $(basename "$2") pass"
exit $status
