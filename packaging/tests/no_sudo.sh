#!/usr/bin/env bash
# As a user who is not root, where there is no sudo (Debian's installer leaves it out when a root
# password is set), the set-up and the package installer stop with status 2 and say how to run
# them as root with su, instead of failing on "sudo: command not found".
#   no_sudo.sh SOURCE_DIR
set -euo pipefail
src=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the scripts use, without sudo or apt-get; id says a user's uid, and dpkg-query finds no
# package installed.
bin=$work/bin
mkdir "$bin"
for tool in bash env grep realpath dirname; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\nif [ "$1" = -u ]; then echo 1000; else exec /usr/bin/id "$@"; fi\n' >"$bin/id"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
chmod +x "$bin/id" "$bin/dpkg-query"
touch "$work/talumo.deb"

# command | what it must tell the user to run as root
cases=(
    "scripts/setup-debian --tests|su -c '$src/scripts/setup-debian --tests'"
    "scripts/install-package --remove|su -c 'apt-get remove -y talumo'"
    "scripts/install-package $work/talumo.deb|su -c 'apt-get install -y $work/talumo.deb'"
)
for case in "${cases[@]}"; do
    command=${case%%|*}
    advice=${case#*|}
    status=0
    # shellcheck disable=SC2086 # the command's words
    env -i PATH="$bin" HOME="$work" "$src"/$command >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "$command: exit status $status, expected 2"
    grep -qF "$advice" "$work/err" || fail "$command does not say \"$advice\""
    if grep -q 'not found' "$work/err"; then fail "$command: $(cat "$work/err")"; fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures problem(s)" >&2
    exit 1
fi
echo "without sudo: ${#cases[@]} commands say how to run them as root"
