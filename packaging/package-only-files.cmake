# Run by CPack once the files are staged, before it makes the package: adds what only the
# package carries, Lintian's overrides. (file(COPY_FILE), unlike file(INSTALL), ignores the
# DESTDIR that CPack sets.) The modes are set, not taken from the source file or the builder's
# umask: a release tarball's files are 0664.
set(overrides ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_TALUMO_LINTIAN_OVERRIDES} ${overrides}/talumo)
file(CHMOD ${overrides}/.. ${overrides} DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${overrides}/talumo FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
