#!/bin/bash
# What the shipped files carry, as Windows reads it (under wine, through
# window-probe.exe): both programs and the installer have the program's icon
# where they show one and version information in one language, Spanish
# 0x040A; both programs have a manifest.
#
#   resources-under-wine.sh Sigilano.exe sigilano-cli.exe setup.exe window-probe.exe
set -uo pipefail
window=$1 tool=$2 setup=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
passed=0 failed=0
check() { # description condition
    if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAIL: $1"; fi
}
carries() { "$run" "$probe" resources "Z:${1//\//\\}" 2>/dev/null | tr -d '\r'; }

for file in "$window" "$tool"; do
    name=$(basename "$file")
    says=$(carries "$file")
    check "$name carries the program's icon" 'grep -qx icon <<< "$says"'
    check "$name carries a manifest" 'grep -q "^manifest <?xml" <<< "$says"'
    check "$name carries Spanish (040a) version information" 'grep -q "^version 040a " <<< "$says"'
    echo "    $(grep '^version' <<< "$says")"
done
says=$(carries "$setup")
check "the installer's version information is Spanish (040a) too" 'grep -q "^version 040a " <<< "$says"'
echo "    $(grep '^version' <<< "$says")"

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
