# nimbrel_juce: JUCE's modules compiled once, shared by the processor, the editor, the hosting rig,
# the plug-in, the tests, the tools and the benchmarks. Consumers get JUCE's headers and settings.

set(NIMBREL_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices juce_audio_utils)

# Module settings shared by every translation unit that includes a JUCE header, so the classes
# have one layout everywhere (the plug-in's wrappers included).
add_library(nimbrel_juce_settings INTERFACE)
target_compile_definitions(nimbrel_juce_settings INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    LINUX=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(module IN LISTS NIMBREL_JUCE_MODULES)
    target_compile_definitions(nimbrel_juce_settings INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_include_directories(nimbrel_juce_settings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
# Header-only SDK include paths (VST3, LV2) that the hosting code and the plug-in wrappers need.
target_link_libraries(nimbrel_juce_settings INTERFACE juce::juce_vst3_headers juce::juce_lilv_headers)

# Debian's JUCE leaves these libraries out of its module sources and links the system's copies.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NIMBREL_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib freetype2 alsa)

# JUCE's modules alone: the artwork renderer draws with them without depending on the resources the
# editor embeds (the renderer makes them); the project's libraries add the rest.
add_library(nimbrel_juce STATIC)
target_link_libraries(nimbrel_juce
    PRIVATE
        juce::juce_audio_utils juce::juce_audio_processors juce::juce_gui_extra
        juce::juce_audio_formats juce::juce_audio_devices
        juce::juce_recommended_config_flags
    PUBLIC
        nimbrel_juce_settings
        PkgConfig::NIMBREL_JUCE_SYSTEM_LIBS
        ${CMAKE_DL_LIBS} pthread rt)
