# Fixes to JUCE's own code that this project carries until JUCE has them. Each folder under
# cmake/patches/ is named after a JUCE module; its patches (applied in name order, -p1 inside the
# module) describe the fault they fix at their top, with an "Upstream:" line (JUCE's state) and a
# "Drop when:" line (the JUCE version that makes the patch unnecessary). Configuring copies the module into the build
# folder and patches the copy; the system's copy is never touched. A patch that no longer applies
# stops the configure step. Included after find_package(JUCE), before any plug-in target exists.

set(NIMBREL_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
find_program(NIMBREL_PATCH patch REQUIRED)

function(nimbrel_patch_juce_module module)
    file(GLOB patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/patches/${module}/*.patch")
    list(SORT patches)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # The copy is made again only when the patches or JUCE change, so the wrappers are not rebuilt
    # on every configure.
    set(fingerprint "${JUCE_VERSION}")
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" hash)
        string(APPEND fingerprint ";${hash}")
    endforeach()
    set(copy "${NIMBREL_PATCHED_JUCE_DIR}/${module}")
    set(stamp "${NIMBREL_PATCHED_JUCE_DIR}/${module}.applied")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" applied)
    endif()
    if(NOT applied STREQUAL fingerprint)
        file(REMOVE_RECURSE "${copy}" "${stamp}")
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${NIMBREL_PATCHED_JUCE_DIR}")
        foreach(patch IN LISTS patches)
            execute_process(COMMAND "${NIMBREL_PATCH}" -p1 --batch --forward --no-backup-if-mismatch
                                    --reject-file=- -d "${copy}" -i "${patch}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(failed)
                file(REMOVE_RECURSE "${copy}")
                message(FATAL_ERROR "${patch} no longer applies to JUCE ${JUCE_VERSION}'s ${module}:\n${output}")
            endif()
        endforeach()
        # The copy keeps the system files' times, older than objects built from another copy.
        file(GLOB_RECURSE copied "${copy}/*")
        file(TOUCH_NOCREATE ${copied})
        file(WRITE "${stamp}" "${fingerprint}")
    endif()
endfunction()

nimbrel_patch_juce_module(juce_audio_plugin_client)
nimbrel_patch_juce_module(juce_gui_basics)

# Whatever compiles a patched module's sources (nimbrel_juce for juce_gui_basics) takes them from
# the copy, and the copy's folder comes first for includes of <module/...>.
function(nimbrel_use_patched_juce_module target module)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${NIMBREL_PATCHED_JUCE_DIR}/${module}/")
    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
    target_include_directories(${target} BEFORE INTERFACE "${NIMBREL_PATCHED_JUCE_DIR}")
endfunction()

nimbrel_use_patched_juce_module(juce_gui_basics juce_gui_basics)

# The plug-in wrappers compile the patched copy of the client.
foreach(target juce_audio_plugin_client_VST3 juce_audio_plugin_client_LV2 juce_audio_plugin_client_Standalone
               juce_audio_plugin_client_utils)
    nimbrel_use_patched_juce_module(${target} juce_audio_plugin_client)
endforeach()
