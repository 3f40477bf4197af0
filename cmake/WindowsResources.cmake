# Windows resources of a program: its manifest and version information, and an icon when given.
#   pellam_windows_resources(TARGET NAME DESCRIPTION MANIFEST [ICON])
function(pellam_windows_resources target name description manifest)
    set(PELLAM_RC_NAME ${name})
    set(PELLAM_RC_DESCRIPTION ${description})
    set(PELLAM_RC_MANIFEST ${manifest})
    set(PELLAM_RC_ICON "")
    set(depends ${manifest})
    if(ARGC GREATER 4)
        # Qt's Windows platform takes the resource of this name for the windows' class icon.
        set(PELLAM_RC_ICON "IDI_ICON1 ICON \"${ARGV4}\"")
        list(APPEND depends ${ARGV4})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
    target_sources(${target} PRIVATE ${rc})
endfunction()

# The program's icon, drawn from its SVG at the sizes Windows asks for (Debian: librsvg2-bin,
# icoutils).
function(pellam_windows_icon output svg)
    find_program(PELLAM_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(PELLAM_ICOTOOL icotool REQUIRED)
    set(commands)
    set(pngs)
    foreach(size 16 24 32 48 64 256)
        set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
        list(APPEND commands COMMAND ${PELLAM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
        list(APPEND pngs ${png})
    endforeach()
    add_custom_command(OUTPUT ${output} ${commands}
                       COMMAND ${PELLAM_ICOTOOL} -c -o ${output} ${pngs}
                       DEPENDS ${svg} VERBATIM)
endfunction()
