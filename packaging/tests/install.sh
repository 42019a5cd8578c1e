#!/usr/bin/env bash
# `cmake --install --strip` puts the program, its launcher, icons, metainfo and manual pages where
# a desktop finds them, and nothing else; the programs are stripped and search no private
# library folder.
#   install.sh BUILD_DIR SCRATCH_DIR ICON.svg EXPECT_CLI(0|1)
set -euo pipefail
build=$1
root=$2
svg=$3
expect_cli=$4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# shellcheck source=installed_binary.sh
source "$(dirname "$0")/installed_binary.sh"

rm -rf "$root"
mkdir -p "$root"
cmake --install "$build" --strip --prefix "$root/usr" >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
cd "$root"

expected=(
    usr/bin/talumo
    usr/share/applications/br.talumo.Talumo.desktop
    usr/share/metainfo/br.talumo.Talumo.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/br.talumo.Talumo.svg
    usr/share/man/man1/talumo.1.gz
    usr/share/man/pt_BR/man1/talumo.1.gz
    usr/share/doc/talumo/copyright
    usr/share/doc/talumo/changelog.gz
)
sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/br.talumo.Talumo.png"); done
[ "$expect_cli" = 1 ] && expected+=(usr/bin/talumo-cli)

for f in "${expected[@]}"; do
    [ -f "$f" ] || fail "not installed: $f"
done
for f in usr/bin/talumo $([ "$expect_cli" = 1 ] && echo usr/bin/talumo-cli); do
    [ -x "$f" ] || fail "not executable: $f"
    [ -f "$f" ] && check_installed_binary "$f"
done

# Nothing else: no test programs, libraries or headers. The batch tool may bring its own
# pages and documents.
while IFS= read -r f; do
    case " ${expected[*]} " in *" $f "*) continue ;; esac
    case "$f" in usr/share/man/*talumo-cli* | usr/share/doc/talumo/*) continue ;; esac
    fail "installed but not expected: $f"
done < <(find usr -type f -o -type l | sort)

cmp -s "$svg" usr/share/icons/hicolor/scalable/apps/br.talumo.Talumo.svg ||
    fail "the scalable icon is not assets/talumo.svg"
for s in "${sizes[@]}"; do
    png=usr/share/icons/hicolor/${s}x${s}/apps/br.talumo.Talumo.png
    [ -f "$png" ] || continue
    file -b "$png" | grep -q "^PNG image data, $s x $s," || fail "$png is $(file -b "$png")"
done
for page in usr/share/man/man1/talumo.1.gz usr/share/man/pt_BR/man1/talumo.1.gz; do
    [ -f "$page" ] || continue
    gzip -t "$page" || fail "$page is not a gzip file"
    if ! zcat "$page" | grep -q '^\.TH TALUMO 1 "[0-9-]*" "TALUMO [0-9.]*"'; then
        fail "$page: unconfigured or missing title line"
    fi
done

# The launcher starts the installed program and names the installed icon.
desktop=usr/share/applications/br.talumo.Talumo.desktop
if [ -f "$desktop" ]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not an installed icon"
fi
metainfo=usr/share/metainfo/br.talumo.Talumo.metainfo.xml
if [ -f "$metainfo" ]; then
    for b in $(xmllint --xpath '/component/provides/binary/text()' "$metainfo"); do
        [ -x "usr/bin/$b" ] || fail "the metainfo provides $b, which is not installed"
    done
    grep -q '@[A-Z_]*@' "$metainfo" && fail "$metainfo holds an unconfigured @VARIABLE@"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s); installed files:" >&2
    find usr -type f | sort >&2
    exit 1
fi
echo "installed as expected under $root"
