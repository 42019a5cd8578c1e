# Sourced by the install and package tests: what every installed program must be, as a
# distribution ships it. Needs fail() from the sourcing script.
#   check_installed_binary PATH
check_installed_binary() {
    local binary=$1 headers
    local kind
    kind=$(file -b "$binary")
    grep -q 'not stripped' <<<"$kind" && fail "$binary is not stripped"
    grep -q 'pie executable' <<<"$kind" || fail "$binary is not a position-independent executable"
    headers=$(readelf --dynamic --section-headers --wide "$binary")
    grep -Eq '\((RUNPATH|RPATH)\)' <<<"$headers" &&
        fail "$binary has a library search path: $(grep -E '\((RUNPATH|RPATH)\)' <<<"$headers")"
    grep -qF ' .comment ' <<<"$headers" && fail "$binary keeps its .comment section"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$headers" ||
        fail "$binary is not linked with -z now"
    return 0
}
