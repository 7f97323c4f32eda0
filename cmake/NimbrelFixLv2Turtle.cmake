# cmake -DBUNDLE=<path to NIMBREL.lv2> -DURI=<plug-in URI> -DEMAIL=<maker's address> -P NimbrelFixLv2Turtle.cmake
# Corrects the Turtle that JUCE writes into the LV2 bundle so that it validates against the LV2
# schemas and tells hosts what the plug-in is: parameters carry no port properties, the UI lists
# ui:noUserResize as a feature and opts:interface as extension data only (a panel of fixed size
# offers no resize interface), the plug-in is a doap:Project filed among reverbs, with its licence
# and the maker's e-mail address (JUCE writes an empty one), and the preset's program property is
# declared. Run after JUCE's own post-build step; running it twice changes nothing.

function(nimbrel_replace file from to)
    file(READ "${file}" text)
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

nimbrel_replace("${BUNDLE}/dsp.ttl" "\tlv2:portProperty lv2:enumeration ;\n" "")
nimbrel_replace("${BUNDLE}/dsp.ttl" "\n\ta lv2:Plugin ;" "\n\ta doap:Project, lv2:ReverbPlugin ;\n\tdoap:license <http://spdx.org/licenses/GPL-3.0-only> ;")
nimbrel_replace("${BUNDLE}/dsp.ttl" "\t\tfoaf:mbox <> ;\n" "\t\tfoaf:mbox <mailto:${EMAIL}> ;\n")

# The UI's lists are edited line by line, within the block that each list keyword opens.
find_program(SED sed REQUIRED)
execute_process(COMMAND ${SED} -i
    -e [=[/lv2:extensionData/,/;$/{/ui:noUserResize ,/d}]=]
    -e [=[/lv2:optionalFeature/,/;$/{/ui:noUserResize ,/d;/opts:interface ,/d}]=]
    -e [=[s/^\tlv2:optionalFeature$/\tlv2:optionalFeature\n\t\tui:noUserResize ,/]=]
    "${BUNDLE}/ui.ttl"
    COMMAND_ERROR_IS_FATAL ANY)
nimbrel_replace("${BUNDLE}/ui.ttl" "\t\topts:interface ,\n\t\tui:resize ;\n" "\t\topts:interface ;\n")

file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<${URI}:Program>\n\ta " declared)
if(declared EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl"
        "\n<${URI}:Program>\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n\trdfs:label \"Program\" .\n")
endif()
