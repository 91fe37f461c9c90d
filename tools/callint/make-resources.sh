#!/usr/bin/env bash
# Rebuilds the call-interception files of Resources/ and tests/fixtures/callint/ from their text
# sources. Usage: tools/callint/make-resources.sh BUILD_DIR (where callint-datagen was built).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
gen="${1:-$root/build}/tools/callint-datagen"
res="$root/Resources"
fix="$root/tests/fixtures/callint"
"$gen" location "$here/data/location.txt" "$res"
"$gen" spam "$here/data/spam.txt" "$res/spam.dat"
for d in piao finance life operator hotel; do "$gen" yellowpage "$here/data/$d.txt" "$res/$d.idx"; done
# The region table: each province of YD_code.plist with the area code of its capital.
"$gen" yellowpage "$here/data/area.txt" "$res/area.idx"
"$gen" template "$res/CallIntercepter.sqlite"
"$gen" silence "$res/mute.wav"
"$gen" location "$fix/location.txt" "$fix"
"$gen" spam "$fix/spam.txt" "$fix/spam.dat"
