#!/bin/bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing,
# or those named as arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ $# -gt 0 ]]; then
    wanted=("$@")
else
    mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/debian-packages.txt")
fi
missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || {
        echo "scripts/install-deps.sh: missing, and only root can install them (there is no sudo): ${missing[*]}" >&2
        exit 1
    }
    as_root=(sudo)
fi
# Another installation under way (another build of this project, the
# system's own updates) holds apt's locks: wait for it, up to ten minutes.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" update -q &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}" ||
    { echo "scripts/install-deps.sh: could not install: ${missing[*]}" >&2; exit 1; }
