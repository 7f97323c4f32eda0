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

# Installs the plug-ins into the user's plug-in folders: cmake --install <build> (see README).
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:NIMBREL_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "$ENV{HOME}/.vst3" USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "$<TARGET_FILE_DIR:NIMBREL_LV2>"
        DESTINATION "$ENV{HOME}/.lv2" USE_SOURCE_PERMISSIONS COMPONENT plugins)

# JUCE writes the LV2 bundle's Turtle in a post-build step; this one, added after it, corrects it.
add_custom_command(TARGET NIMBREL_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:NIMBREL_LV2>
            -DURI=${NIMBREL_LV2_URI} -P ${CMAKE_SOURCE_DIR}/cmake/NimbrelFixLv2Turtle.cmake
    VERBATIM)

# Code that loads the built binaries through JUCE's hosting (tests, fuzz targets) finds them here.
function(nimbrel_hosted_plugin_definitions target)
    add_dependencies(${target} NIMBREL_VST3 NIMBREL_LV2)
    target_compile_definitions(${target} PRIVATE
        NIMBREL_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:NIMBREL_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        NIMBREL_LV2_BUNDLE="$<TARGET_FILE_DIR:NIMBREL_LV2>"
        NIMBREL_LV2_URI="${NIMBREL_LV2_URI}")
endfunction()
