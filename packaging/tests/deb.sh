#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its fields and contents, unpacks it
# into a scratch root and starts the unpacked program on the offscreen platform: it must stay
# up until it is told to end.
#   deb.sh BUILD_DIR SCRATCH_DIR VERSION EXPECT_CLI(0|1)
set -euo pipefail
build=$1
work=$2
version=$3
expect_cli=$4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# shellcheck source=installed_binary.sh
source "$(dirname "$0")/installed_binary.sh"

rm -rf "$work"
mkdir -p "$work"
# A builder whose umask lets the group write (Debian's default for users with a group of their
# own) must make the same package as any other.
umask 0002
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=$work/out/talumo_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: cpack made no $deb" >&2
    ls -l "$work/out" >&2
    exit 1
fi
dpkg-deb --info "$deb"

# Lintian at its most demanding, apart from the overrides the package carries
# (packaging/talumo.lintian-overrides says why each is there).
lintian_log=$work/lintian.log
lintian --allow-root --pedantic --display-info --display-experimental "$deb" >"$lintian_log" 2>&1 || true
tags=$(grep -E '^[EWIPX]: ' "$lintian_log" || true)
if [ -n "$tags" ] || grep -q '^E: Lintian\|^internal error' "$lintian_log"; then
    fail "lintian: $(cat "$lintian_log")"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = talumo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
# Computed from the program's libraries, and named because nothing links them.
for dep in libc6 libstdc++6 libqt6core6 libqt6dbus6 libqt6gui6 libqt6widgets6 libqt6svg6 libxlsxwriter4 \
           libzip4 qt6-translations-l10n; do
    grep -qxF "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done
# The windows carry their faces: no font package is needed to run.
if grep -q '^fonts-' <<<"$names"; then fail "Depends names a font package: $depends"; fi
[ "$(field Recommends)" = fonts-liberation2 ] || fail "Recommends is '$(field Recommends)'"

listing=$(dpkg-deb --contents "$deb")
if awk '{print $2}' <<<"$listing" | grep -v '^root/root$' >/dev/null; then
    fail "files not owned by root in the package"
fi

# Every mode as Debian wants it, whoever built the package from whatever files: folders 0755,
# programs 0755, every other file 0644.
while read -r mode _ _ _ _ path _; do
    case "$mode:$path" in
    drwxr-xr-x:*/ | -rwxr-xr-x:./usr/bin/?*) ;;
    -rw-r--r--:./usr/bin/*) fail "mode $mode of $path in the package" ;;
    -rw-r--r--:*) ;;
    *) fail "mode $mode of $path in the package" ;;
    esac
done <<<"$listing"

root=$work/root
dpkg-deb --extract "$deb" "$root"
expected=(
    usr/bin/talumo
    usr/share/applications/br.talumo.Talumo.desktop
    usr/share/metainfo/br.talumo.Talumo.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/br.talumo.Talumo.svg
    usr/share/icons/hicolor/32x32/apps/br.talumo.Talumo.png
    usr/share/man/man1/talumo.1.gz
    usr/share/doc/talumo/copyright
    usr/share/doc/talumo/changelog.gz
    usr/share/lintian/overrides/talumo
)
[ "$expect_cli" = 1 ] && expected+=(usr/bin/talumo-cli)
for f in "${expected[@]}"; do
    [ -f "$root/$f" ] || fail "not in the package: /$f"
done
for f in usr/bin/talumo $([ "$expect_cli" = 1 ] && echo usr/bin/talumo-cli); do
    [ -f "$root/$f" ] && check_installed_binary "$root/$f"
done
if ldd "$root/usr/bin/talumo" | grep 'not found'; then
    fail "the packaged program needs libraries that are not installed"
fi

# Start-up: the unpacked program, the system's Qt, no display, and no font of the system (a
# font configuration without font folders): the program carries its faces, and says so if one
# cannot be added. It takes no options, so it is started as a user starts it and ended by
# SIGTERM after a while; 143 = ended by that signal. Any other status means it exited or crashed
# on its own.
runtime=$work/runtime
mkdir -m 0700 "$runtime"
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$work/font-cache</cachedir></fontconfig>
EOF
status=0
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE="$work/fonts.conf" \
    timeout --preserve-status --signal=TERM 3 "$root/usr/bin/talumo" \
    >"$work/stdout" 2>"$work/stderr" || status=$?
if [ "$status" -ne 143 ]; then
    fail "the packaged program did not stay up until SIGTERM (exit status $status)"
    cat "$work/stderr" >&2
fi
if grep -Ei 'qt\.svg|cannot|could not|failed' "$work/stderr" >&2; then
    fail "the packaged program complained at start-up"
fi

if [ "$expect_cli" = 1 ] && [ -x "$root/usr/bin/talumo-cli" ]; then
    cli_version=$(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$root/usr/bin/talumo-cli" --version 2>&1) ||
        fail "the packaged batch tool fails on --version: $cli_version"
    [ "$cli_version" = "talumo-cli $version" ] || fail "the packaged batch tool says '$cli_version'"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s); package contents:" >&2
    echo "$listing" >&2
    exit 1
fi
echo "$deb"
echo "$listing"
