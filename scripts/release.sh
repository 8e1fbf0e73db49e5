#!/bin/bash
# Builds every file a release offers, from a clean copy of one commit, into
# one folder:
#
#   sigilano_VERSION_amd64.deb   the Debian package (cpack)
#   Sigilano.exe                 the Windows program (MinGW-w64)
#   sigilano-cli.exe             the Windows command-line tool
#   sigilano-VERSION-setup.exe   the Windows installer (NSIS)
#   sigilano.html                the web page (emscripten)
#   sigilano-VERSION-web-host.tar.gz
#                                the page's copy for a web host: the folder
#                                build/web/host/, as sigilano-VERSION-web-host/
#   BUILDINFO                    the commit, its time, and the Debian packages
#                                (with their versions) the build used
#   SHA256SUMS                   the SHA-256 of each of the files above
#   SHA256SUMS.asc               with --sign KEYID: gpg's detached signature
#
#   scripts/release.sh [--sign KEYID] [--commit REV] [OUTDIR]
#
# REV is HEAD unless given; OUTDIR is build-release/ (emptied first) unless
# given, and must then be empty or new. Built twice from the same commit,
# anywhere, at any time, with any umask and locale, every file but the
# signature is the same byte for byte (scripts/test-release.sh checks it;
# docs/releases.md says how). The commit is copied with git archive into a
# temporary folder and built there, so changes not committed are not in it.
# JOBS sets the build's parallel jobs (all cores unless given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    echo "usage: scripts/release.sh [--sign KEYID] [--commit REV] [OUTDIR]" >&2
    exit 2
}
key=
rev=HEAD
out=
while [[ $# -gt 0 ]]; do
    case $1 in
        --sign) [[ $# -ge 2 ]] || usage; key=$2; shift 2 ;;
        --commit) [[ $# -ge 2 ]] || usage; rev=$2; shift 2 ;;
        -h|--help) usage ;;
        -*) echo "release.sh: unknown option $1" >&2; usage ;;
        *) [[ -z $out ]] || usage; out=$1; shift ;;
    esac
done

# What the three builds and the package need, and git to copy the commit.
# The Windows and web build scripts install what they need besides.
packages=(git cmake make g++ pkg-config qt6-base-dev dpkg-dev file
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis
          emscripten binaryen nodejs imagemagick tar gzip)
"$root/scripts/install-deps.sh" "${packages[@]}"
# gpg signs what was built; it is not one of the build's tools (BUILDINFO).
[[ -z $key ]] || "$root/scripts/install-deps.sh" gnupg

commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
if [[ $rev == HEAD && -n $(git -C "$root" status --porcelain --untracked-files=no) ]]; then
    echo "release.sh: the tree has changes not committed; the release is built from $commit without them" >&2
fi
if [[ -z $out ]]; then
    out=$root/build-release
    rm -rf "$out"
elif [[ -e $out && -n $(ls -A "$out") ]]; then
    echo "release.sh: $out is not empty" >&2
    exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# BUILDINFO, in the manner of a Debian .buildinfo file: what was built and
# the Debian packages it was built with, with their versions: the tools
# named above and everything they depend on, as installed here.
buildinfo() {
    local system
    system=$(. /etc/os-release && echo "$PRETTY_NAME")
    echo "Source: sigilano"
    echo "Version: $version"
    echo "Commit: $commit"
    echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ))"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Build-System: $system, $(cat /etc/debian_version)"
    echo "Build-Tools: ${packages[*]}"
    echo "Installed-Build-Depends:"
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
            --no-breaks --no-replaces --no-enhances "${packages[@]}" 2>/dev/null |
        grep -v -e '^ ' -e '^<' | LC_ALL=C sort -u |
        { xargs dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package} (= ${Version}),\n' 2>/dev/null || true; } |
        sed -n 's/^ii  */ /p' | LC_ALL=C sort -u | sed '$ s/,$//'
}

# Every time stamp the tools write is the commit's.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH

work=$(mktemp -d "${TMPDIR:-/tmp}/sigilano-release.XXXXXX")
[[ -n ${KEEP_RELEASE_WORK:-} ]] || trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir "$src"
git -C "$root" archive --format=tar "$commit" | tar -x -C "$src"
version=$(sed -n 's/^project(Sigilano VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[[ -n $version ]] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }

# Only what a user downloads: no tests, no benchmarks; build paths left out
# of the binaries.
options=(-DSIGILANO_REPRODUCIBLE=ON -DSIGILANO_BUILD_TESTS=OFF -DSIGILANO_BUILD_BENCH=OFF)
started=$SECONDS
echo "Building the release of $commit (Sigilano $version) in $work"

BUILD_DIR=$work/linux "$src/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" \
    >"$work/linux.log" 2>&1 || { cat "$work/linux.log"; exit 1; }
# cpack gives the package's own members (debian-binary, control.tar.gz,
# data.tar.gz) the modes of the files it wrote them from, which follow the
# umask.
(umask 022 && cd "$work/linux" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
cp "$work/linux/sigilano_${version}_amd64.deb" "$out/"
echo "  the Debian package ($((SECONDS - started)) s)"

# The Windows and web builds go into $BUILD_DIR/windows and $BUILD_DIR/web.
BUILD_DIR=$work "$src/scripts/build-windows.sh" "${options[@]}" \
    >"$work/windows.log" 2>&1 || { cat "$work/windows.log"; exit 1; }
cp "$work/windows/win/Sigilano.exe" "$work/windows/cli/sigilano-cli.exe" \
    "$work/windows/sigilano-${version}-setup.exe" "$out/"
echo "  the Windows programs and the installer ($((SECONDS - started)) s)"

BUILD_DIR=$work "$src/scripts/build-web.sh" "${options[@]}" \
    >"$work/web.log" 2>&1 || { cat "$work/web.log"; exit 1; }
cp "$work/web/sigilano.html" "$out/"
# The host folder as one archive that is the same for everyone: its names
# sorted, the commit's time, no owner, modes 644 and 755, and gzip storing
# neither a name nor a time.
host_archive=sigilano-${version}-web-host
(cd "$work/web" && tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode='u=rw,go=r,a+X' --format=gnu --transform="s,^host,$host_archive," -cf - host) |
    gzip -9n >"$out/$host_archive.tar.gz"
echo "  the web page ($((SECONDS - started)) s)"

buildinfo >"$out/BUILDINFO"

# The files' modes, not only their bytes, are the same for everyone.
chmod 0644 "$out"/*
(
    cd "$out" && export LC_ALL=C
    names=()
    for name in *; do [[ $name == SHA256SUMS* ]] || names+=("$name"); done
    sha256sum -- "${names[@]}" >SHA256SUMS
)
if [[ -n $key ]]; then
    rm -f "$out/SHA256SUMS.asc"
    gpg --batch --yes --local-user "$key" --armor --detach-sign \
        --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS"
fi
echo "The release is in $out ($((SECONDS - started)) s):"
cat "$out/SHA256SUMS"
