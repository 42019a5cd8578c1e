# Run by CPack once the files are staged, before it makes the package: adds what only the
# package carries, Lintian's overrides. (file(COPY_FILE), unlike file(INSTALL), ignores the
# DESTDIR that CPack sets.)
set(overrides ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_TALUMO_LINTIAN_OVERRIDES} ${overrides}/talumo)
