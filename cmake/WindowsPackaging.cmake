# What the Windows zip and installer hold (scripts/windows-build.sh stages it with cmake --install
# and packs it): the two programs, the README and licence as text files a Windows user opens with
# a double click, and the example benches.
install(TARGETS pellam-cli RUNTIME DESTINATION .)
if(TARGET pellam)
    install(TARGETS pellam RUNTIME DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/bench-spi.ini ${PROJECT_SOURCE_DIR}/examples/bench-3wire.ini
        DESTINATION examples)
