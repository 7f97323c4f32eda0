# Run after JUCE's resource generator: cmake -DFOLDER=<generated folder> -P HardenResourceLookup.cmake
# Makes the two generated lookups safe for every input:
#   - getNamedResourceOriginalFilename (nullptr) returns null instead of passing null to strcmp;
#   - getNamedResource hashes each byte as unsigned, so names with bytes above 127 hash the same
#     on every platform, whether plain char is signed or not.
# Fails when the generated code no longer has the expected shape, rather than skipping silently.

file(GLOB sources "${FOLDER}/*.cpp")
set(patched_filename OFF)
set(patched_hash OFF)
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    set(original "${text}")
    string(REPLACE "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)"
                   "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)"
                   text "${text}")
    string(REPLACE "hash = 31 * hash + (unsigned int) *resourceNameUTF8++;"
                   "hash = 31 * hash + (unsigned char) *resourceNameUTF8++;"
                   text "${text}")
    if(text MATCHES "resourceNameUTF8 != nullptr && strcmp")
        set(patched_filename ON)
    endif()
    if(text MATCHES "\\(unsigned char\\) \\*resourceNameUTF8")
        set(patched_hash ON)
    endif()
    if(NOT text STREQUAL original)
        file(WRITE "${source}" "${text}")
    endif()
endforeach()

if(NOT patched_filename OR NOT patched_hash)
    message(FATAL_ERROR "HardenResourceLookup: the generated lookups in ${FOLDER} have an unexpected shape")
endif()
