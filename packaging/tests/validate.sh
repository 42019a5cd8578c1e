#!/usr/bin/env bash
# The launcher and the AppStream metainfo pass the desktop's own validators without a warning,
# and say what the software centres and menus read from them.
#   validate.sh LAUNCHER.desktop METAINFO.xml SCREENSHOT_URL
# SCREENSHOT_URL is where the build says the screenshots are published (empty: nowhere).
set -euo pipefail
desktop=$1
metainfo=$2
screenshot_url=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! report=$(desktop-file-validate "$desktop" 2>&1); then
    fail "desktop-file-validate rejects $desktop"
fi
if grep -E 'error|warning' <<<"$report" >/dev/null; then
    fail "desktop-file-validate reports problems in $desktop"
fi
[ -z "$report" ] || echo "$report"

if ! appstreamcli validate --no-net --explain "$metainfo"; then
    fail "appstreamcli rejects $metainfo"
fi
if appstreamcli validate --no-net "$metainfo" 2>&1 | grep -E '^[EW]:' >/dev/null; then
    fail "appstreamcli reports errors or warnings in $metainfo"
fi

key() { sed -n "s/^$1=//p" "$desktop"; }
expect_key() {
    local got
    got=$(key "$1")
    [ "$got" = "$2" ] || fail "$desktop: $1 is '$got', expected '$2'"
}
expect_key Name TALUMO
expect_key Exec talumo
expect_key Icon br.talumo.Talumo
expect_key Type Application
for k in 'Comment' 'Comment\[pt_BR\]'; do
    [ -n "$(key "$k")" ] || fail "$desktop: no $k"
done

xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null || true; }
expect_xpath() {
    local got
    got=$(xpath "$1")
    [ -n "$got" ] || fail "$metainfo: nothing at $1"
    if [ $# -gt 1 ] && [ "$got" != "$2" ]; then
        fail "$metainfo: $1 is '$got', expected '$2'"
    fi
}
expect_xpath 'string(/component/id)' br.talumo.Talumo
expect_xpath 'string(/component/@type)' desktop-application
expect_xpath 'string(/component/launchable[@type="desktop-id"])' "$(basename "$desktop")"
expect_xpath '/component/provides/binary[text()="talumo"]'
expect_xpath 'string(/component/summary[not(@xml:lang)])'
expect_xpath 'string(/component/summary[@xml:lang="pt-BR"])'
expect_xpath '/component/description/p[not(@xml:lang)]'
expect_xpath '/component/description/p[@xml:lang="pt-BR"]'
expect_xpath 'string(/component/content_rating/@type)' oars-1.1
expect_xpath 'string(/component/project_license)' GPL-3.0-or-later
# Screenshots only from where the build says they are published, each one the repository carries;
# none where that is nowhere.
if [ -n "$screenshot_url" ]; then
    expect_xpath '/component/screenshots/screenshot[@type="default"]/image'
    docs=$(cd "$(dirname "$0")/../../docs/screenshots" && pwd)
    for url in $(xmllint --xpath '/component/screenshots/screenshot/image/text()' "$metainfo"); do
        [ "$url" = "$screenshot_url/$(basename "$url")" ] || fail "$metainfo names $url, not under $screenshot_url"
        [ -f "$docs/$(basename "$url")" ] || fail "$metainfo names $url, which docs/screenshots lacks"
    done
elif [ -n "$(xpath '/component/screenshots')" ]; then
    fail "$metainfo names screenshots, but no address for them was given"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s)" >&2
    exit 1
fi
echo "launcher and metainfo valid"
