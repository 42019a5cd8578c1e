#!/usr/bin/env bash
# Every manual page reads right at 80 columns in the C locale (the ASCII form of the page, as on
# a fresh system or over many ssh sessions) and in a UTF-8 one: man --warnings says nothing (no
# character without a glyph, no table wider than the line) and no line is longer than 80 columns,
# but in the examples, which show commands and the program's output as they are typed and printed.
#   manual.sh PAGE...
set -euo pipefail
export LC_ALL=C.UTF-8 # ${#line} below counts characters
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in "$@"; do
    for locale in C C.UTF-8; do
        if ! env -i PATH=/usr/bin:/bin LANG="$locale" MANWIDTH=80 \
            man --warnings --local-file "$page" >"$work/out" 2>"$work/err"; then
            fail "man cannot show $page in the $locale locale: $(cat "$work/err")"
            continue
        fi
        [ -s "$work/out" ] || fail "man shows nothing of $page in the $locale locale"
        if [ -s "$work/err" ]; then
            fail "man --warnings on $page in the $locale locale:"
            cat "$work/err" >&2
        fi
        section=
        while IFS= read -r line; do
            case "$line" in [A-Z]*) section=$line ;; esac
            case "$section" in EXAMPLES | EXEMPLOS) continue ;; esac
            [ ${#line} -le 80 ] || fail "$page in the $locale locale, ${#line} columns: $line"
        done <"$work/out"
    done
done
if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s)" >&2
    exit 1
fi
echo "manual pages: $# read right at 80 columns in the C and C.UTF-8 locales"
