#!/bin/bash
# Checks that a release can be checked, and rebuilt by anyone to the same
# bytes. Builds the release of HEAD twice with scripts/release.sh, in two
# folders of different paths: the first with umask 022, the C locale and
# UTC, signed with a throwaway gpg key made here; the second 37 hours later
# (faketime), with umask 002, the C.UTF-8 locale and another time zone. Then:
#
#   - both folders hold the same files, each the same byte for byte (on a
#     difference it prints diffoscope's report of it and fails);
#   - sha256sum -c SHA256SUMS passes in both, SHA256SUMS names every file,
#     and fails on a file changed by one byte;
#   - the signature verifies with the key, and not over a changed SHA256SUMS;
#   - the Debian package installs with apt-get, its sigilano-cli --version
#     runs from the PATH, and the package is removed again (skipped where a
#     sigilano package is installed already: this would replace it).
#
# Needs root for the package's install. JOBS sets the builds' parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" diffoscope-minimal xxd faketime gnupg

work=$(mktemp -d "${TMPDIR:-/tmp}/sigilano-release-test.XXXXXX")
installed=
cleanup() {
    if [[ -n $installed ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 sigilano \
            >/dev/null 2>&1 || echo "test-release.sh: could not remove the sigilano package again" >&2
    fi
    [[ -d $work/gnupg ]] && GNUPGHOME=$work/gnupg gpgconf --kill all 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

commit=$(git -C "$root" rev-parse HEAD)
start=$SECONDS

# A key that lives only as long as this test, without a passphrase.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "Sigilano release test <release-test@example.invalid>" \
    ed25519 sign 1d 2>"$work/gpg.log" || { cat "$work/gpg.log"; fail "gpg could not make a key"; }
key=$(gpg --batch --with-colons --list-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
[[ -n $key ]] || fail "the throwaway key has no fingerprint"

one=$work/one
two=$work/second/folder/at/another/depth
mkdir -p "$one/tmp" "$two/tmp"
echo "First build: umask 022, LC_ALL=C, TZ=UTC, in $one"
(umask 022 && LC_ALL=C TZ=UTC TMPDIR=$one/tmp \
    "$root/scripts/release.sh" --sign "$key" --commit "$commit" "$one/release") ||
    fail "the first release build failed"
echo "The first build took $((SECONDS - start)) s"
second_start=$SECONDS
echo "Second build: 37 hours later, umask 002, LC_ALL=C.UTF-8, TZ=America/Santiago, in $two"
# faketime moves the clock only: the files' own times (the commit's, from
# git archive) read as they are (NO_FAKE_STAT), as on a machine whose clock
# is later.
(umask 002 && LC_ALL=C.UTF-8 TZ=America/Santiago TMPDIR=$two/tmp NO_FAKE_STAT=1 \
    faketime -f +37h "$root/scripts/release.sh" --commit "$commit" "$two/release") ||
    fail "the second release build failed"
echo "The second build took $((SECONDS - second_start)) s"

# The same files, byte for byte; the signature is the first build's only.
a=$one/release
b=$two/release
names_a=$(cd "$a" && LC_ALL=C find . -mindepth 1 -maxdepth 1 ! -name SHA256SUMS.asc -printf '%f\n' | LC_ALL=C sort)
names_b=$(cd "$b" && LC_ALL=C find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort)
[[ $names_a == "$names_b" ]] ||
    fail "the two builds made different files: $(diff <(echo "$names_a") <(echo "$names_b") | tr '\n' ' ')"
for file in SHA256SUMS BUILDINFO sigilano_*_amd64.deb Sigilano.exe sigilano-cli.exe sigilano-*-setup.exe sigilano.html \
    sigilano-*-web-host.tar.gz; do
    (cd "$a" && compgen -G "$file" >/dev/null) || fail "the release has no $file"
done
different=()
while read -r name; do
    if cmp -s "$a/$name" "$b/$name"; then
        printf '  same  %s  %s\n' "$(sha256sum "$a/$name" | cut -c1-64)" "$name"
    else
        printf '  DIFFERENT  %s\n' "$name"
        different+=("$name")
    fi
done <<<"$names_a"
if [[ ${#different[@]} -gt 0 ]]; then
    for name in "${different[@]}"; do
        echo "diffoscope $name (first build, second build):"
        diffoscope --no-progress --text - "$a/$name" "$b/$name" | head -n 200 || true
    done
    fail "the two builds differ in: ${different[*]}"
fi
echo "Every file of the two builds is the same (${SECONDS}s so far)"
# The page's size, which docs/web.md and docs/performance.md give.
printf 'The web page sigilano.html is %s bytes; the host copy %s is %s bytes\n' \
    "$(stat -c %s "$a/sigilano.html")" "$(cd "$a" && ls sigilano-*-web-host.tar.gz)" \
    "$(stat -c %s "$a"/sigilano-*-web-host.tar.gz)"
echo "The second build's SHA256SUMS:"
sed 's/^/  /' "$b/SHA256SUMS"

# The sums check, name every file, and catch a changed one.
for release in "$a" "$b"; do
    (cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails in $release"
done
listed=$(awk '{ print $2 }' "$a/SHA256SUMS")
[[ $listed == "$(grep -vx 'SHA256SUMS' <<<"$names_a")" ]] || fail "SHA256SUMS does not list every file: $listed"
mkdir "$work/changed"
cp "$a"/* "$work/changed/"
printf 'x' | dd of="$work/changed/sigilano.html" bs=1 seek=100 conv=notrunc status=none
if (cd "$work/changed" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1); then
    fail "sha256sum -c passes over a changed sigilano.html"
fi
echo "sha256sum -c SHA256SUMS passes in both folders, and fails on a changed file"

gpg --batch --verify "$a/SHA256SUMS.asc" "$a/SHA256SUMS" 2>"$work/verify.log" ||
    { cat "$work/verify.log"; fail "the signature does not verify"; }
grep -q "Good signature" "$work/verify.log" || { cat "$work/verify.log"; fail "gpg reports no good signature"; }
# The second build's SHA256SUMS is the same file, so the first's signature holds for it.
gpg --batch --verify "$a/SHA256SUMS.asc" "$b/SHA256SUMS" 2>/dev/null || fail "the signature does not hold for the second build"
first=$(head -c 1 "$work/changed/SHA256SUMS")
[[ $first == 0 ]] && other=1 || other=0
sed -i "1s/^./$other/" "$work/changed/SHA256SUMS"
cmp -s "$a/SHA256SUMS" "$work/changed/SHA256SUMS" && fail "SHA256SUMS could not be changed for the check"
if gpg --batch --verify "$work/changed/SHA256SUMS.asc" "$work/changed/SHA256SUMS" 2>/dev/null; then
    fail "the signature verifies over a changed SHA256SUMS"
fi
echo "the signature verifies with the throwaway key, and not over a changed SHA256SUMS"

# The package installs and its tool runs from the PATH.
if dpkg-query -W -f='${Status}' sigilano 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped the install: a sigilano package is installed already"
else
    package=$(ls "$a"/sigilano_*_amd64.deb)
    version=$(dpkg-deb -f "$package" Version)
    installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$package" \
        >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get could not install $(basename "$package")"; }
    [[ $(command -v sigilano-cli) == /usr/bin/sigilano-cli ]] || fail "sigilano-cli is not on the PATH"
    said=$(sigilano-cli --version) || fail "the installed sigilano-cli --version failed"
    [[ $said == "sigilano-cli $version" ]] || fail "the installed sigilano-cli says '$said', not 'sigilano-cli $version'"
    echo "the package installs, and sigilano-cli --version says '$said'"
fi
echo "The release test took $((SECONDS - start)) s"
