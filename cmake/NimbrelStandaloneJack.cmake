# JACK for the Standalone application. JUCE_JACK only changes juce_audio_devices.cpp (the device
# types it registers), so it is set on that one file: the rest of JUCE keeps its objects and
# compile definitions. JUCE opens libjack at run time, so nothing links it and the application
# still runs, with ALSA alone, where JACK is not installed.

# Only JACK's headers are needed (Debian's libjack-jackd2-dev).
pkg_check_modules(NIMBREL_JACK REQUIRED jack)

set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY nimbrel_juce
    PROPERTIES
        COMPILE_DEFINITIONS "JUCE_JACK=1;JUCE_JACK_CLIENT_NAME=\"${NIMBREL_PRODUCT_NAME}\""
        INCLUDE_DIRECTORIES "${NIMBREL_JACK_INCLUDE_DIRS}")
