# sigilano_install_gzipped(SOURCE DESTINATION): installs SOURCE compressed,
# as Debian wants manual pages and changelogs (gzip -9, no name or time
# stored, so the same file gives the same bytes).
function(sigilano_install_gzipped source destination)
    get_filename_component(name ${source} NAME)
    set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND gzip -9nc ${source} > ${gzipped}
        DEPENDS ${source} VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${gzipped})
    install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
