#!/bin/bash
# Compiles the Windows resource script with the MinGW resource compiler and
# reads the result back: the icon group "MAINICON" with its ten images, the
# application manifest, and the version information, VERSION as the build
# wrote it into VERSIONED's files (project(VERSION)).
#
#   windows-resources.sh VERSIONED VERSION
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
versioned=$1 version=$2
IFS=. read -r major minor patch <<<"$version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() { # description grep-pattern
    if grep -q -E "$2" "$work/back.rc"; then
        passed=$((passed + 1)); echo "ok: $1"
    else
        failed=$((failed + 1)); echo "FAIL: $1 (no '$2')"
    fi
}

# The host preprocessor stands in for the MinGW one: the script uses no header.
x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-xc-header \
    -I "$versioned" -I "$root/resources" -I "$root/resources/windows" \
    -i "$root/resources/windows/sigilano.rc" -O res -o "$work/sigilano.res" ||
    { echo "FAIL: windres could not compile the script"; exit 1; }
x86_64-w64-mingw32-windres -i "$work/sigilano.res" -O rc > "$work/back.rc"

check "icon group MAINICON" '^"MAINICON" 14 /\* RT_GROUP_ICON \*/'
icons=$(grep -c -E '^[0-9]+ 3 /\* RT_ICON \*/' "$work/back.rc")
if [[ $icons == 10 ]]; then passed=$((passed + 1)); echo "ok: ten icon images"
else failed=$((failed + 1)); echo "FAIL: $icons icon images, not 10"; fi
check "manifest resource 1" '^1 24 /\* RT_MANIFEST \*/'
check "version information" '^1 VERSIONINFO'
check "file version $version.0" "FILEVERSION $major, $minor, $patch, 0"
check "product version $version.0" "PRODUCTVERSION $major, $minor, $patch, 0"
check "string table 040A04E4" 'BLOCK "040A04E4"'
check "FileVersion entry" "VALUE \"FileVersion\", \"${version//./\\.}\\.0\""
check "ProductVersion entry" "VALUE \"ProductVersion\", \"${version//./\\.}\""
check "translation Spanish (0x040A, the installer's), code page 1252" 'VALUE "Translation", 0x40a, 1252'
# The manifest travels as bytes; check the ones it was made from.
if grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$versioned/sigilano.manifest" &&
   grep -qF "name=\"Sigilano.Sigilano\" version=\"$version.0\"" "$versioned/sigilano.manifest"; then
    passed=$((passed + 1)); echo "ok: manifest asks for common controls 6.0.0.0"
else
    failed=$((failed + 1)); echo "FAIL: manifest"
fi
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
