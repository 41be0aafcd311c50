# `cmake --install`: the module folder (the program, its libraries, the control files, the
# decoder library and the shipped resources, as build/bin holds them) goes to
# <prefix>/lib/tavix/, with <prefix>/bin/tavix pointing at the program, a desktop entry and
# an icon. The program finds everything relative to its own folder, so the prefix is free.
include(GNUInstallDirs)
set(TAVIX_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tavix)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/
        DESTINATION ${TAVIX_INSTALL_MODULE_DIR}
        USE_SOURCE_PERMISSIONS
        PATTERN "skingen" EXCLUDE
        PATTERN "resources/desktop" EXCLUDE)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${TAVIX_INSTALL_MODULE_DIR}/tavix\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavix\" SYMBOLIC)
")
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tavix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tavix.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
