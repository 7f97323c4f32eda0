# Run by CPack on the staged package files: strips every ELF file as Debian's dh_strip does
# (shared objects keep only what relocation needs), and takes the executable bit off the
# plug-ins, which hosts load and nobody runs.

file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged_files)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    if(file MATCHES "\\.so$")
        set(strip_mode --strip-unneeded)
        file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    else()
        set(strip_mode --strip-all)
    endif()
    execute_process(COMMAND "${CPACK_NIMBREL_STRIP}" ${strip_mode} --remove-section=.comment
                            --remove-section=.note "${file}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Could not strip ${file}")
    endif()
endforeach()
