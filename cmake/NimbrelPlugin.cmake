# The NIMBREL plug-in: JUCE's wrappers around the creation function in nimbrel_plugin, built as VST3, LV2
# and Standalone. Artefacts land in <build>/NIMBREL_artefacts/<config>/<format>/.

juce_add_plugin(NIMBREL
    PRODUCT_NAME "${NIMBREL_PRODUCT_NAME}"
    COMPANY_NAME "${NIMBREL_COMPANY_NAME}"
    COMPANY_WEBSITE "${NIMBREL_WEBSITE_URL}"
    VERSION "${NIMBREL_VERSION}"
    BUNDLE_ID com.quorvath.nimbrel
    PLUGIN_MANUFACTURER_CODE Qvth
    PLUGIN_CODE Nmbr
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Reverb
    LV2URI "${NIMBREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Debian's JUCE reads the LV2 URI only from this definition.
target_compile_definitions(NIMBREL PUBLIC
    JucePlugin_LV2URI="${NIMBREL_LV2_URI}"
    JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE=0)
target_link_libraries(NIMBREL PUBLIC nimbrel_plugin)

# Each binary exports its format's entry points and nothing else: every library the plug-in links
# (JUCE's modules in nimbrel_juce, the processor, the engine, the resources) is compiled with hidden
# visibility, so that a host loading several plug-ins never binds one plug-in's framework classes to
# another's, and a version script keeps the rest out of the dynamic symbol table. The executables
# (tests, tools) keep the default: their hooks must stay visible to what they load.
function(nimbrel_hide_symbols_of target)
    get_property(done GLOBAL PROPERTY NIMBREL_HIDDEN_${target})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(done OR imported)
        return()
    endif()
    set_property(GLOBAL PROPERTY NIMBREL_HIDDEN_${target} TRUE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        set_target_properties(${target} PROPERTIES
            C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
        get_target_property(libraries ${target} LINK_LIBRARIES)
    else()
        set(libraries)
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS libraries interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        if(TARGET "${library}")
            get_target_property(aliased "${library}" ALIASED_TARGET)
            if(aliased)
                set(library ${aliased})
            endif()
            nimbrel_hide_symbols_of(${library})
        endif()
    endforeach()
endfunction()
nimbrel_hide_symbols_of(NIMBREL)

foreach(format VST3 LV2)
    nimbrel_hide_symbols_of(NIMBREL_${format})
    string(TOLOWER ${format} name)
    set(map ${CMAKE_SOURCE_DIR}/cmake/exports/${name}.map)
    target_link_options(NIMBREL_${format} PRIVATE LINKER:--version-script=${map})
    set_property(TARGET NIMBREL_${format} APPEND PROPERTY LINK_DEPENDS ${map})
endforeach()

# Installs the plug-ins into the user's plug-in folders: cmake --install <build> (see README).
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:NIMBREL_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "$ENV{HOME}/.vst3" USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "$<TARGET_FILE_DIR:NIMBREL_LV2>"
        DESTINATION "$ENV{HOME}/.lv2" USE_SOURCE_PERMISSIONS COMPONENT plugins)

# JUCE writes the LV2 bundle's Turtle in a post-build step; this one, added after it, corrects it.
add_custom_command(TARGET NIMBREL_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:NIMBREL_LV2>
            -DURI=${NIMBREL_LV2_URI} -DEMAIL=${NIMBREL_CONTACT_EMAIL}
            -P ${CMAKE_SOURCE_DIR}/cmake/NimbrelFixLv2Turtle.cmake
    VERBATIM)

# Code that loads the built binaries through JUCE's hosting (tests, fuzz targets) finds them here.
function(nimbrel_hosted_plugin_definitions target)
    add_dependencies(${target} NIMBREL_VST3 NIMBREL_LV2)
    target_compile_definitions(${target} PRIVATE
        NIMBREL_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:NIMBREL_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        NIMBREL_LV2_BUNDLE="$<TARGET_FILE_DIR:NIMBREL_LV2>"
        NIMBREL_LV2_URI="${NIMBREL_LV2_URI}")
endfunction()
