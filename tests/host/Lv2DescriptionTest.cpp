// Reads the built LV2 bundle the way LV2 hosts do, with lilv (not JUCE's hosting), and plays the
// plug-in through lilv: what the description promises must be what the plug-in does.

#include "FactoryBank.h"
#include "TestSignals.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct ScalePoint
{
    float value;
    std::string label;
};

struct Parameter
{
    std::string uri, id;    // its IRI, and the ID of the plug-in's parameter it names (its state's)
    std::string type, unit; // rdfs:range and units:unit, empty where not given
    float minimum = NAN, maximum = NAN, defaultValue = NAN;
    std::vector<ScalePoint> points;
};

/** Each parameter's IRI, which hosts keep its automation and settings by, by the parameter's ID.
    A parameter whose plain values took another meaning has a new IRI, so that hosts drop what
    they kept under the old one rather than misread it; Power's 0 and 1 kept theirs. */
const std::map<std::string, std::string> iris{{"Power", NIMBREL_LV2_URI ":Power"},
                                              {"BassCut", NIMBREL_LV2_URI ":BassCutCornerHz"},
                                              {"Damper", NIMBREL_LV2_URI ":DamperPlate"},
                                              {"Delay", NIMBREL_LV2_URI ":DelayMs"},
                                              {"Mix", NIMBREL_LV2_URI ":MixPercent"}};

/** The IRIs of the parameters while hosts saw raw values (0 .. 1, the damper's index), and Bass
    Cut's while its hertz were the readout's rather than the filter's corner, with such a value:
    what a project saved then holds for them. */
const std::map<std::string, float> oldIris{{NIMBREL_LV2_URI ":BassCut", 0.5f},
                                           {NIMBREL_LV2_URI ":BassCutHz", 100.0f},
                                           {NIMBREL_LV2_URI ":Damper", 9.0f},
                                           {NIMBREL_LV2_URI ":Delay", 0.7f},
                                           {NIMBREL_LV2_URI ":Mix", 0.5f}};

/** The URIs a host maps for the plug-in; LV2 needs one number per URI for the process's life. */
class UridMap
{
public:
    LV2_URID map (const std::string& uri)
    {
        auto [it, added] = ids.try_emplace (uri, (LV2_URID)ids.size() + 1);
        return it->second;
    }

    std::string unmap (LV2_URID urid) const
    {
        for (const auto& [uri, id] : ids)
            if (id == urid)
                return uri;
        return {};
    }

    LV2_URID_Map feature{this, [] (LV2_URID_Map_Handle self, const char* uri)
                         { return static_cast<UridMap*> (self)->map (uri); }};

private:
    std::map<std::string, LV2_URID> ids;
};

/** JUCE's text for a block of bytes (MemoryBlock::toBase64Encoding): "<count>.<6 bits per character,
    lowest bits first>"; what the plug-in's state property holds. */
std::string decodeStateText (const std::string& text)
{
    static const std::string table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    std::string bytes (std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;
    for (auto c : text.substr (dot + 1))
        for (int b = 0; b < 6; ++b, ++bit)
            if (bit < bytes.size() * 8 && ((table.find (c) >> b) & 1) != 0)
                bytes[bit / 8] = (char)(bytes[bit / 8] | (1 << (bit % 8)));
    return bytes;
}

class Lv2Description : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        world = lilv_world_new();
        // Only the LV2 core and this bundle: what else is installed must not matter.
        for (const std::string bundle : {"/usr/lib/lv2/core.lv2/", NIMBREL_LV2_BUNDLE "/"})
        {
            auto* uri = lilv_new_file_uri (world, nullptr, bundle.c_str());
            lilv_world_load_bundle (world, uri);
            lilv_node_free (uri);
        }
        // The core vocabulary itself (its plug-in classes), which the core bundle's manifest names.
        auto* core = lilv_new_uri (world, LV2_CORE_URI);
        lilv_world_load_resource (world, core);
        lilv_node_free (core);
        lilv_world_load_plugin_classes (world);
        auto* uri = lilv_new_uri (world, NIMBREL_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        // The bundle's data files load when the plug-in is first asked about.
        if (plugin != nullptr)
            lilv_plugin_verify (plugin);
    }

    static void TearDownTestSuite() { lilv_world_free (world); }

    static LilvNode* node (const char* uri) { return lilv_new_uri (world, uri); }

    static std::string uriOf (const LilvNode* subject, const char* predicate)
    {
        auto* p = node (predicate);
        auto* value = lilv_world_get (world, subject, p, nullptr);
        lilv_node_free (p);
        std::string result = value != nullptr && lilv_node_is_uri (value) ? lilv_node_as_uri (value) : "";
        lilv_node_free (value);
        return result;
    }

    static float number (const LilvNode* subject, const char* predicate)
    {
        auto* p = node (predicate);
        auto* value = lilv_world_get (world, subject, p, nullptr);
        lilv_node_free (p);
        const auto result = value != nullptr && lilv_node_is_float (value) ? lilv_node_as_float (value)
                            : value != nullptr && lilv_node_is_int (value) ? (float)lilv_node_as_int (value)
                                                                           : NAN;
        lilv_node_free (value);
        return result;
    }

    static std::vector<Parameter> parameters()
    {
        std::vector<Parameter> result;
        auto* type = node (LILV_NS_RDF "type");
        auto* parameterClass = node (LV2_CORE_PREFIX "Parameter");
        auto* scalePoint = node (LV2_CORE__scalePoint);
        auto* label = node (LILV_NS_RDFS "label");
        auto* subjects = lilv_world_find_nodes (world, nullptr, type, parameterClass);
        LILV_FOREACH (nodes, i, subjects)
        {
            const auto* subject = lilv_nodes_get (subjects, i);
            Parameter parameter;
            parameter.uri = lilv_node_as_uri (subject);
            for (const auto& [id, iri] : iris)
                if (iri == parameter.uri)
                    parameter.id = id;
            parameter.minimum = number (subject, LV2_CORE__minimum);
            parameter.maximum = number (subject, LV2_CORE__maximum);
            parameter.defaultValue = number (subject, LV2_CORE__default);
            parameter.type = uriOf (subject, LILV_NS_RDFS "range");
            parameter.unit = uriOf (subject, LV2_UNITS__unit);
            auto* points = lilv_world_find_nodes (world, subject, scalePoint, nullptr);
            LILV_FOREACH (nodes, j, points)
            {
                const auto* point = lilv_nodes_get (points, j);
                auto* text = lilv_world_get (world, point, label, nullptr);
                ScalePoint entry;
                entry.value = number (point, LILV_NS_RDF "value");
                entry.label = text != nullptr ? lilv_node_as_string (text) : "";
                parameter.points.push_back (entry);
                lilv_node_free (text);
            }
            lilv_nodes_free (points);
            std::sort (parameter.points.begin(), parameter.points.end(),
                       [] (auto& a, auto& b) { return a.value < b.value; });
            result.push_back (parameter);
        }
        for (auto* n : {type, parameterClass, scalePoint, label})
            lilv_node_free (n);
        lilv_nodes_free (subjects);
        return result;
    }

    static LilvWorld* world;
    static const LilvPlugin* plugin;
};

LilvWorld* Lv2Description::world = nullptr;
const LilvPlugin* Lv2Description::plugin = nullptr;

/** What a host offers the plug-in: block lengths, features, message ports. */
struct HostOffers
{
    bool bounded = true;        // buf-size:boundedBlockLength, with maxBlockLength and minBlockLength
    int32_t nominal = 0;        // buf-size:nominalBlockLength, when not 0
    bool optionsFeature = true; // the options feature at all
    int runLength = 64;         // samples per run
    bool messagePorts = true;   // the atom ports connected (a host playing files leaves them out)
    bool uridMap = true;        // the urid:map feature (a host playing files offers none)
    int32_t maximum = 0;        // buf-size:maxBlockLength when above the run length (Ardour's 8192)
};

/** One instance of the plug-in run through lilv, with the features a host like `host` offers. */
class Lv2Instance
{
public:
    Lv2Instance (LilvWorld* world, const LilvPlugin* plugin, HostOffers host = {}) :
        world (world), plugin (plugin), blockSize (host.runLength), messagePorts (host.messagePorts)
    {
        blockLength = blockSize;
        maxLength = std::max (host.maximum, blockLength);
        nominalLength = host.nominal;
        if (host.bounded)
        {
            options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                                urids.map (LV2_ATOM__Int), &maxLength});
            options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                                urids.map (LV2_ATOM__Int), &blockLength});
        }
        if (host.nominal != 0)
            options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t),
                                urids.map (LV2_ATOM__Int), &nominalLength});
        options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float),
                            urids.map (LV2_ATOM__Float), &sampleRate});
        options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        if (host.uridMap)
            featureList.push_back ({LV2_URID__map, &urids.feature});
        if (host.optionsFeature)
            featureList.push_back ({LV2_OPTIONS__options, options.data()});
        if (host.bounded)
            featureList.push_back ({LV2_BUF_SIZE__boundedBlockLength, nullptr});
        for (auto& f : featureList)
            features.push_back (&f);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
        if (instance == nullptr)
            return;
        connectPorts();
        lv2_atom_forge_init (&forge, &urids.feature);
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    bool loaded() const { return instance != nullptr; }

    /** A host's setting: a parameter's plain value, sent as an atom of the given type. */
    struct Setting
    {
        std::string uri;
        float value;
        std::string type;
    };

    /** Plays one block in which the host sets parameters to plain values (patch:Set). */
    void set (const std::vector<Setting>& settings)
    {
        lv2_atom_forge_set_buffer (&forge, (uint8_t*)atomIn.data(), atomIn.size() * sizeof (atomIn[0]));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& setting : settings)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (setting.uri));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            if (setting.type == LV2_ATOM__Int)
                lv2_atom_forge_int (&forge, (int32_t)std::lround (setting.value));
            else if (setting.type == LV2_ATOM__Bool)
                lv2_atom_forge_bool (&forge, setting.value != 0.0f);
            else
                lv2_atom_forge_float (&forge, setting.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        run();
    }

    /** Plays one block in which the host asks for the values (patch:Get), of one parameter or,
        with an empty URI, of all. */
    void get (const std::string& parameterUri = {})
    {
        lv2_atom_forge_set_buffer (&forge, (uint8_t*)atomIn.data(), atomIn.size() * sizeof (atomIn[0]));
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
        if (!parameterUri.empty())
        {
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (parameterUri));
        }
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);
        run();
    }

    /** The values the plug-in told the host (patch:Set) in the last block, by parameter URI; their
        atom types in toldTypes. */
    std::map<std::string, float> toldValues()
    {
        std::map<std::string, float> told;
        toldTypes.clear();
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
        if (out->atom.type != urids.map (LV2_ATOM__Sequence))
            return told;
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom *property = nullptr, *value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value),
                                 &value, 0);
            if (property == nullptr || value == nullptr)
                continue;
            const auto uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            toldTypes[uri] = urids.unmap (value->type);
            if (value->type == urids.map (LV2_ATOM__Float))
                told[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            else if (value->type == urids.map (LV2_ATOM__Int))
                told[uri] = (float)reinterpret_cast<const LV2_Atom_Int*> (value)->body;
            else if (value->type == urids.map (LV2_ATOM__Bool))
                told[uri] = (float)reinterpret_cast<const LV2_Atom_Bool*> (value)->body;
        }
        return told;
    }

    std::map<std::string, std::string> toldTypes;

    /** The plug-in's saved state property as the host keeps it (value and type). */
    std::pair<std::string, uint32_t> saveState()
    {
        const auto* state =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::pair<std::string, uint32_t> saved;
        state->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t type, uint32_t)
            {
                auto* s = static_cast<std::pair<std::string, uint32_t>*> (handle);
                s->first.assign (static_cast<const char*> (value), size);
                s->second = type;
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        return saved;
    }

    /** Restores a state that saveState() returned, as a host reopening a project does. */
    void restoreState (const std::pair<std::string, uint32_t>& saved)
    {
        const auto* state =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        struct Stored
        {
            const std::pair<std::string, uint32_t>* saved;
            LV2_URID key;
        } stored{&saved, urids.map (NIMBREL_LV2_URI ":StateString")};
        state->restore (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto* s = static_cast<Stored*> (handle);
                if (key != s->key)
                    return nullptr;
                *size = s->saved->first.size();
                *type = s->saved->second;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return s->saved->first.data();
            },
            &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    }

    /** Loads a preset's state into the plug-in, as a host's preset menu does. */
    bool applyPreset (const LilvNode* preset)
    {
        auto* state = lilv_state_new_from_world (world, &urids.feature, preset);
        if (state == nullptr)
            return false;
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
        lilv_state_free (state);
        return true;
    }

    /** Restores the plug-in's state property from its stored text (with its terminating zero). */
    void restoreString (const std::string& text) { restoreState ({text, urids.map (LV2_ATOM__String)}); }

    /** Plays one block with `input` on both input channels; returns the first output channel. */
    std::vector<float> play (const std::vector<float>& input)
    {
        for (auto* in : inputs)
            std::copy (input.begin(), input.end(), in);
        run();
        return std::vector<float> (outputs[0], outputs[0] + blockSize);
    }

    void run()
    {
        auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
        out->type = urids.map (LV2_ATOM__Chunk);
        out->size = (uint32_t)(atomOut.size() * sizeof (atomOut[0]) - sizeof (LV2_Atom));
        lilv_instance_run (instance, blockSize);
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    }

    /** The latency the plug-in reported through its latency port in the last run; NaN without one. */
    float reportedLatency() const { return latencyPort < controls.size() ? controls[latencyPort] : NAN; }

    /** The parameter values in the state the plug-in saves, by parameter ID. */
    std::map<std::string, float> savedValues()
    {
        const auto* state =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::string text;
        struct Store
        {
            LV2_URID key;
            std::string* text;
        } store{urids.map (NIMBREL_LV2_URI ":StateString"), &text};
        state->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
            {
                auto* s = static_cast<Store*> (handle);
                if (key == s->key)
                    s->text->assign (static_cast<const char*> (value),
                                     strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            },
            &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

        std::map<std::string, float> values;
        const auto xml = decodeStateText (text);
        const std::regex param (R"re(<PARAM id="([^"]+)" value="([^"]+)")re");
        for (std::sregex_iterator it (xml.begin(), xml.end(), param), end; it != end; ++it)
            values[(*it)[1]] = std::stof ((*it)[2]);
        return values;
    }

private:
    void connectPorts()
    {
        auto* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* input = lilv_new_uri (world, LV2_CORE__InputPort);
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.resize (numPorts);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, input);
            void* buffer = nullptr;
            if (lilv_port_is_a (plugin, port, audio))
            {
                buffer = audioBuffers.emplace_back ((size_t)blockSize, 0.0f).data();
                (isInput ? inputs : outputs).push_back (static_cast<float*> (buffer));
            }
            else if (lilv_port_is_a (plugin, port, atom))
                buffer = !messagePorts ? nullptr : isInput ? atomIn.data() : atomOut.data();
            else
                buffer = &(controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index]);
            lilv_instance_connect_port (instance, index, buffer);
        }
        // A value no plug-in reports, so that a port never written shows.
        if (lilv_plugin_has_latency (plugin))
        {
            latencyPort = lilv_plugin_get_latency_port_index (plugin);
            controls[latencyPort] = -1.0f;
        }
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom = {sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence)};
        in->body = {0, 0};
        for (auto* n : {audio, atom, input})
            lilv_node_free (n);
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    int blockSize;
    bool messagePorts;
    UridMap urids;
    int32_t blockLength, maxLength, nominalLength;
    float sampleRate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge{};
    std::vector<std::vector<float>> audioBuffers;
    std::vector<float*> inputs, outputs;
    std::vector<float> controls;
    uint32_t latencyPort = UINT32_MAX;
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (2048), atomOut = std::vector<uint64_t> (2048);
};

TEST_F (Lv2Description, filesThePluginAmongReverbs)
{
    ASSERT_NE (plugin, nullptr);
    const auto* pluginClass = lilv_plugin_get_class (plugin);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__ReverbPlugin);
}

// The description says what checkers and hosts look for: the maker's e-mail address beside its
// name, and a panel of fixed size that asks hosts not to resize it and offers no resize interface.
TEST_F (Lv2Description, namesTheMakersAddressAndAFixedSizeUi)
{
    ASSERT_NE (plugin, nullptr);
    auto* email = lilv_plugin_get_author_email (plugin);
    ASSERT_NE (email, nullptr);
    EXPECT_EQ (std::string (lilv_node_as_uri (email)).rfind ("mailto:", 0), 0u) << lilv_node_as_uri (email);
    EXPECT_GT (std::strlen (lilv_node_as_uri (email)), std::strlen ("mailto:"));
    lilv_node_free (email);

    auto* uis = lilv_plugin_get_uis (plugin);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    const auto* uiUri = lilv_ui_get_uri (ui);
    lilv_world_load_resource (world, uiUri);
    const auto listed = [&] (const char* predicate, const char* value)
    {
        auto* p = node (predicate);
        auto* v = node (value);
        const auto found = lilv_world_ask (world, uiUri, p, v);
        lilv_node_free (p);
        lilv_node_free (v);
        return found;
    };
    EXPECT_TRUE (listed (LV2_CORE__optionalFeature, LV2_UI__noUserResize));
    EXPECT_FALSE (listed (LV2_CORE__extensionData, LV2_UI__resize));
    EXPECT_FALSE (listed (LV2_CORE__optionalFeature, LV2_UI__resize));
    lilv_uis_free (uis);
}

// Hosts show, set and automate each parameter in the plain values that the description gives:
// the numbers the plug-in's own texts show, in their units, the damper by its plates and Power as
// a switch.
TEST_F (Lv2Description, describesEveryParameterInPlainValuesWithUnits)
{
    ASSERT_NE (plugin, nullptr);
    struct Expected
    {
        std::string type, unit;
        float minimum, maximum, defaultValue;
    };
    const std::map<std::string, Expected> expected{
        {"Power", {LV2_ATOM__Bool, "", 0.0f, 1.0f, 1.0f}},
        {"BassCut", {LV2_ATOM__Float, LV2_UNITS__hz, 10.0f, 1000.0f, 109.0f}}, // the corner at 0.1
        {"Damper", {LV2_ATOM__Int, "", 1.0f, 10.0f, 5.0f}},
        {"Delay", {LV2_ATOM__Float, LV2_UNITS__ms, 0.0f, 500.0f, 0.0f}},
        {"Mix", {LV2_ATOM__Float, LV2_UNITS__pc, 0.0f, 100.0f, 16.6f}},
    };
    const auto all = parameters();
    ASSERT_EQ (all.size(), expected.size());
    for (const auto& parameter : all)
    {
        SCOPED_TRACE (parameter.uri);
        ASSERT_EQ (expected.count (parameter.id), 1u) << "an IRI of the table";
        const auto& e = expected.at (parameter.id);
        EXPECT_EQ (parameter.type, e.type);
        EXPECT_EQ (parameter.unit, e.unit);
        EXPECT_EQ (parameter.minimum, e.minimum);
        EXPECT_EQ (parameter.maximum, e.maximum);
        EXPECT_NEAR (parameter.defaultValue, e.defaultValue, 1e-5f * e.maximum);
    }
}

// The IRIs under which hosts saw raw values name no parameter any more, neither in the description
// nor in what the plug-in lets a host set and read, so hosts drop what they kept under them. A host
// that still sends one (an automation lane of a project saved then) changes nothing, and asking
// for it is not answered.
TEST_F (Lv2Description, oldIrisNameNoParameterAndChangeNothing)
{
    ASSERT_NE (plugin, nullptr);
    std::set<std::string> current;
    for (const auto& [id, iri] : iris)
        current.insert (iri);
    std::set<std::string> described;
    for (const auto& parameter : parameters())
        described.insert (parameter.uri);
    EXPECT_EQ (described, current);
    for (const auto* predicate : {LV2_PATCH__writable, LV2_PATCH__readable})
    {
        SCOPED_TRACE (predicate);
        auto* p = node (predicate);
        auto* values = lilv_plugin_get_value (plugin, p);
        std::set<std::string> listed;
        LILV_FOREACH (nodes, i, values)
        listed.insert (lilv_node_as_uri (lilv_nodes_get (values, i)));
        lilv_nodes_free (values);
        lilv_node_free (p);
        EXPECT_EQ (listed, current);
    }

    Lv2Instance instance (world, plugin);
    ASSERT_TRUE (instance.loaded());
    instance.run();
    const auto fresh = instance.savedValues();
    for (const auto& [iri, value] : oldIris)
    {
        SCOPED_TRACE (iri);
        for (const auto* type : {LV2_ATOM__Float, LV2_ATOM__Int})
        {
            instance.set ({{iri, value, type}});
            EXPECT_TRUE (instance.toldValues().empty()) << "sent as " << type;
            EXPECT_EQ (instance.savedValues(), fresh) << "sent as " << type;
        }
        instance.get (iri);
        EXPECT_TRUE (instance.toldValues().empty());
    }
    // After a current one in the same block, an old IRI leaves its value alone.
    instance.set ({{iris.at ("Mix"), 50.0f, LV2_ATOM__Float}, {NIMBREL_LV2_URI ":Mix", 0.5f, LV2_ATOM__Float}});
    EXPECT_NEAR (instance.savedValues().at ("Mix"), 0.5f, 1e-6f);
}

// For every parameter: a host that sets a plain value (patch:Set, of the described type) gets the
// raw value the plug-in's own control stores for it (the minimum the lowest, the maximum the
// highest, the default the fresh plug-in's, each scale point its step, values between by the
// parameter's law), and the plug-in tells it back in the same plain value and type (patch:Get).
TEST_F (Lv2Description, plainValuesFromTheHostReachThePluginAndComeBack)
{
    ASSERT_NE (plugin, nullptr);
    const auto all = parameters();
    ASSERT_EQ (all.size(), 5u);

    Lv2Instance instance (world, plugin);
    ASSERT_TRUE (instance.loaded());
    instance.run();
    const auto fresh = instance.savedValues();

    // Plain values between the ends, with the raw values the plug-in's controls store for them.
    const std::multimap<std::string, std::pair<float, float>> between{
        {"BassCut", {505.0f, 0.5f}},                               // 10 Hz + 990 Hz * 0.5
        {"Delay", {1.0f, 0.33f}},                                  // the end of the linear part
        {"Delay", {250.0f, 0.9253769f}},                           // ln (250 / 0.0468) / 9.2755
        {"Mix", {50.0f, 0.5f}},          {"Damper", {7.4f, 6.0f}}, // a host's float rounds to the nearest plate
    };

    for (const auto& parameter : all)
    {
        SCOPED_TRACE (parameter.uri);
        ASSERT_LT (parameter.minimum, parameter.maximum);
        EXPECT_GE (parameter.defaultValue, parameter.minimum);
        EXPECT_LE (parameter.defaultValue, parameter.maximum);
        ASSERT_EQ (fresh.count (parameter.id), 1u);

        const auto highest = parameter.points.empty() ? 1.0f : (float)parameter.points.size() - 1.0f;
        std::vector<std::tuple<float, float, std::string>> settings{
            {parameter.minimum, 0.0f, "minimum"},
            {parameter.maximum, highest, "maximum"},
            {parameter.defaultValue, fresh.at (parameter.id), "default"}};
        if (!parameter.points.empty())
        {
            EXPECT_EQ (parameter.points.size(), (size_t)(parameter.maximum - parameter.minimum) + 1)
                << "one point per step";
            for (size_t i = 0; i < parameter.points.size(); ++i)
            {
                const auto& point = parameter.points[i];
                EXPECT_FLOAT_EQ (point.value, parameter.minimum + (float)i) << point.label;
                EXPECT_FALSE (point.label.empty());
                if (i > 0)
                {
                    EXPECT_NE (point.label, parameter.points[i - 1].label);
                }
                settings.emplace_back (point.value, (float)i, "point \"" + point.label + "\"");
            }
        }
        for (auto [it, end] = between.equal_range (parameter.id); it != end; ++it)
            settings.emplace_back (it->second.first, it->second.second, "between the ends");

        for (const auto& [plain, raw, what] : settings)
        {
            SCOPED_TRACE (what);
            instance.set ({{parameter.uri, plain, LV2_ATOM__Float}});
            EXPECT_NEAR (instance.savedValues().at (parameter.id), raw, 1e-5f);
            instance.set ({{parameter.uri, plain, parameter.type}});
            EXPECT_NEAR (instance.savedValues().at (parameter.id), raw, 1e-5f) << "sent as " << parameter.type;

            instance.get (parameter.uri);
            const auto told = instance.toldValues();
            ASSERT_EQ (told.count (parameter.uri), 1u);
            const auto expectedPlain = parameter.type == LV2_ATOM__Float ? plain : std::round (plain);
            EXPECT_NEAR (told.at (parameter.uri), expectedPlain, 2e-4f * parameter.maximum);
            EXPECT_EQ (instance.toldTypes.at (parameter.uri), parameter.type);
        }
    }
}

// The labels name the plug-in's own steps: each Damper label is the plate the plug-in shows, and
// Power's are its two states.
TEST_F (Lv2Description, labelsNameThePluginsSteps)
{
    std::map<std::string, std::vector<std::string>> labels;
    for (const auto& parameter : parameters())
        for (const auto& point : parameter.points)
            labels[parameter.id].push_back (point.label);
    EXPECT_EQ (labels["Damper"], (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ (labels["Power"], (std::vector<std::string>{"Off", "On"}));
}

// After a restore the plug-in tells the host every value it now plays, changed or not, and it
// answers a host's request for the values (patch:Get) with them: hosts show what is playing.
TEST_F (Lv2Description, answersRequestsForValuesWithTheRestoredOnes)
{
    ASSERT_NE (plugin, nullptr);
    const std::vector<Lv2Instance::Setting> stored{{iris.at ("Power"), 1.0f, LV2_ATOM__Bool},
                                                   {iris.at ("BassCut"), 109.0f, LV2_ATOM__Float},
                                                   {iris.at ("Damper"), 10.0f, LV2_ATOM__Int},
                                                   {iris.at ("Delay"), 500.0f, LV2_ATOM__Float},
                                                   {iris.at ("Mix"), 100.0f, LV2_ATOM__Float}};
    Lv2Instance source (world, plugin);
    ASSERT_TRUE (source.loaded());
    for (const auto& setting : stored)
        source.set ({setting});
    const auto project = source.saveState();

    Lv2Instance reopened (world, plugin);
    ASSERT_TRUE (reopened.loaded());
    reopened.run(); // a host that plays a block with the defaults before it restores
    reopened.restoreState (project);
    reopened.run();
    auto expectStored = [&] (const std::map<std::string, float>& told)
    {
        ASSERT_EQ (told.size(), stored.size());
        for (const auto& setting : stored)
        {
            EXPECT_NEAR (told.at (setting.uri), setting.value, 1e-5f * setting.value) << setting.uri;
            EXPECT_EQ (reopened.toldTypes.at (setting.uri), setting.type) << setting.uri;
        }
    };
    expectStored (reopened.toldValues());

    reopened.run();
    EXPECT_TRUE (reopened.toldValues().empty()) << "told once, not with every block";
    reopened.get();
    expectStored (reopened.toldValues());
    reopened.get (iris.at ("Damper"));
    EXPECT_EQ (reopened.toldValues(), (std::map<std::string, float>{{iris.at ("Damper"), 10.0f}}));
}

// A project saved while hosts still saw raw values (0 .. 1, the damper's index) holds the raw
// values in the plug-in's state, as the plug-in still stores them: it restores to the same
// settings, which the host is now told in plain values, stores them back unchanged, and sounds
// exactly as a plug-in that a host set to those plain values.
TEST_F (Lv2Description, restoresStatesSavedBeforeHostsSawPlainValues)
{
    ASSERT_NE (plugin, nullptr);
    // Saved by the plug-in before: Power on, BassCut 0.5, Damper 9 (plate 10), Delay 0.7, Mix 0.75.
    std::string earlier =
        "228.VMjLgrM....O+fWarAhckI2bo8la8HRLt.iHfTlai8FYo41Y8HRUTYTK3HxO9.BOOsjO7.UPRETSfjFY8HhPgM2bC"
        "UGch.hcgwVck0iHv3RMh7hO7.UPRETSfjFY8HBQg0FbkImHfXWXrUWY8HRNt.iHu3COPEjTA0DHoQVOhPTYrEVdh.hcgwV"
        "ck0iHv3hM4jSN4jSN3fCL2jCL2DiHu3COPEjTA0DHoQVOhzTZ3IBH1EFa0UVOh.iK2TiHu3COPEjTA0DHoQVOh.0a2Ulb"
        "h.hcgwVck0iHw3BLh7hO77xSK4C.";
    earlier.push_back ('\0'); // stored with its terminating zero

    const std::vector<Lv2Instance::Setting> plain{
        {iris.at ("Power"), 1.0f, LV2_ATOM__Bool},
        {iris.at ("BassCut"), 505.0f, LV2_ATOM__Float}, // the corner at 0.5
        {iris.at ("Damper"), 10.0f, LV2_ATOM__Int},
        {iris.at ("Delay"), 30.906849f, LV2_ATOM__Float}, // 0.0468 * e^(0.7 * 9.2755)
        {iris.at ("Mix"), 75.0f, LV2_ATOM__Float}};
    const int length = 8192;
    std::vector<float> impulse (length, 0.0f);
    impulse[0] = 0.5f;

    Lv2Instance reopened (world, plugin, {true, 0, true, length});
    ASSERT_TRUE (reopened.loaded());
    reopened.restoreString (earlier);
    reopened.run();
    const auto told = reopened.toldValues();
    ASSERT_EQ (told.size(), plain.size());
    for (const auto& setting : plain)
        EXPECT_NEAR (told.at (setting.uri), setting.value, 1e-5f * setting.value) << setting.uri;

    const std::map<std::string, float> raw{
        {"Power", 1.0f}, {"BassCut", 0.5f}, {"Damper", 9.0f}, {"Delay", 0.7f}, {"Mix", 0.75f}};
    const auto saved = reopened.savedValues();
    ASSERT_EQ (saved.size(), raw.size());
    for (const auto& [id, value] : raw)
        EXPECT_NEAR (saved.at (id), value, 1e-6f) << id;

    Lv2Instance setByHost (world, plugin, {true, 0, true, length});
    ASSERT_TRUE (setByHost.loaded());
    setByHost.set (plain); // all five in one block, before any sound
    const auto expected = setByHost.play (impulse);
    const auto out = reopened.play (impulse);
    const auto d = nimbrel::test::difference (std::vector<std::vector<float>>{out},
                                              std::vector<std::vector<float>>{expected}, 0, out.size());
    ASSERT_GT (d.peak, 0.0);
    EXPECT_LT (d.largest, 1e-5 * d.peak);
}

// Hosts that promise no bound on their block lengths, give no options at all, or offer no
// features and connect no message ports (hosts that play files) load the plug-in; blocks longer than it prepared for
// sound as from a host that announced them.
TEST_F (Lv2Description, loadsInHostsWithoutBoundedBlockLengthsFeaturesOrMessagePorts)
{
    ASSERT_NE (plugin, nullptr);
    const int length = 4096;
    std::vector<float> impulse (length, 0.0f);
    impulse[0] = 0.5f;

    // Mix 100 % where the host can set it, the default where it cannot.
    auto play = [&] (const HostOffers& host)
    {
        Lv2Instance instance (world, plugin, host);
        if (!instance.loaded())
            return std::vector<float>();
        if (host.messagePorts)
            instance.set ({{iris.at ("Mix"), 100.0f, LV2_ATOM__Float}});
        return instance.play (impulse);
    };
    const std::pair<const char*, HostOffers> hosts[] = {
        {"no bound, a nominal length", {false, 256, true, length}},
        {"no bound, no lengths", {false, 0, true, length}},
        {"no options at all", {false, 0, false, length}},
        {"no message ports", {false, 0, false, length, false}},
        {"no features, no message ports (lv2apply)", {false, 0, false, length, false, false}},
    };
    for (const auto& [name, host] : hosts)
    {
        SCOPED_TRACE (name);
        auto announced = host;
        announced.bounded = announced.optionsFeature = announced.uridMap = true;
        const auto expected = play (announced);
        const auto out = play (host);
        ASSERT_EQ (out.size(), expected.size()) << "the plug-in loads";
        const auto d = nimbrel::test::difference (std::vector<std::vector<float>>{out},
                                                  std::vector<std::vector<float>>{expected}, 0, out.size());
        ASSERT_GT (d.peak, 0.0);
        EXPECT_LT (d.largest, 1e-5 * d.peak);
    }
}

// Hosts give a maximum block length far above the blocks they run (Ardour: 8192 at periods of 64
// samples): the plug-in prepares for the nominal length where a host gives one. It then sounds, to
// the last bit, as one prepared for 64-sample blocks; one prepared for 8192 lays its convolution
// out otherwise, which shows in the rounding.
TEST_F (Lv2Description, preparesForTheHostsNominalBlockLength)
{
    ASSERT_NE (plugin, nullptr);
    const int period = 64, periods = 48;
    const auto input = nimbrel::test::noise<double> ((size_t)(period * periods), 7, 0.25);
    auto play = [&] (const HostOffers& host)
    {
        Lv2Instance instance (world, plugin, host);
        std::vector<float> out;
        if (!instance.loaded())
            return out;
        instance.set ({{iris.at ("Mix"), 100.0f, LV2_ATOM__Float}});
        for (int p = 0; p < periods; ++p)
        {
            const std::vector<float> block (input.begin() + p * period, input.begin() + (p + 1) * period);
            const auto played = instance.play (block);
            out.insert (out.end(), played.begin(), played.end());
        }
        return out;
    };
    HostOffers shortBlocks, ardour, longBlocks;
    shortBlocks.runLength = ardour.runLength = longBlocks.runLength = period;
    ardour.maximum = longBlocks.maximum = 8192;
    ardour.nominal = period;

    const auto expected = play (shortBlocks);
    ASSERT_EQ (expected.size(), (size_t)(period * periods));
    EXPECT_EQ (play (ardour), expected);
    const auto prepared8192 = play (longBlocks);
    ASSERT_EQ (prepared8192.size(), expected.size());
    EXPECT_NE (prepared8192, expected) << "the layouts must differ for the comparison to tell";
}

// Hosts read the latency port after the first run and align the plug-in's output by it (Ardour
// does so before a session's first export): it must read 0 from that run on, whatever the host
// offers, and the impulse of that run must come out in it.
TEST_F (Lv2Description, reportsNoLatencyFromTheFirstRun)
{
    ASSERT_NE (plugin, nullptr);
    const std::pair<const char*, HostOffers> hosts[] = {
        {"Ardour: 64-sample periods, a maximum of 8192", {true, 64, true, 64, true, true, 8192}},
        {"bounded 512", {true, 0, true, 512}},
        {"one sample", {true, 0, true, 1}},
        {"no bound, no lengths", {false, 0, true, 4096}},
        {"no features, no message ports (lv2apply)", {false, 0, false, 1024, false, false}},
    };
    for (const auto& [name, host] : hosts)
    {
        SCOPED_TRACE (name);
        Lv2Instance instance (world, plugin, host);
        ASSERT_TRUE (instance.loaded());
        ASSERT_EQ (instance.reportedLatency(), -1.0f) << "the bundle names a latency port";
        std::vector<float> impulse ((size_t)host.runLength, 0.0f);
        impulse[0] = 0.5f;
        const auto out = instance.play (impulse);
        EXPECT_EQ (instance.reportedLatency(), 0.0f);
        EXPECT_GT (std::abs (out[0]), 0.01f) << "the dry impulse comes out at once";
    }
}

// Hosts list the factory programs as the bundle's presets, by the programs' names, and a preset
// chosen from a host's menu sets the program's values: all five for "Default", all but Mix for
// the others, whether it comes before the first block or after the host has played some.
TEST_F (Lv2Description, listsTheFactoryProgramsAsPresetsThatSetTheirValues)
{
    ASSERT_NE (plugin, nullptr);
    auto* presetClass = node (LV2_PRESETS__Preset);
    auto* label = node (LILV_NS_RDFS "label");
    auto* presets = lilv_plugin_get_related (plugin, presetClass);
    std::map<std::string, const LilvNode*> byName;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        auto* name = lilv_world_get (world, preset, label, nullptr);
        ASSERT_NE (name, nullptr);
        EXPECT_TRUE (byName.emplace (lilv_node_as_string (name), preset).second) << lilv_node_as_string (name);
        lilv_node_free (name);
    }

    const auto& programs = QVT::Programs::all();
    EXPECT_EQ (byName.size(), programs.size());
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program.name);
        ASSERT_EQ (byName.count (program.name), 1u);
        for (const bool playedFirst : {true, false})
        {
            SCOPED_TRACE (playedFirst ? "after a block" : "before the first block");
            Lv2Instance instance (world, plugin);
            ASSERT_TRUE (instance.loaded());
            const float mix = playedFirst ? 0.25f : 0.166f;
            if (playedFirst)
                instance.set ({{iris.at ("Mix"), mix * 100.0f, LV2_ATOM__Float}}); // in %
            ASSERT_TRUE (instance.applyPreset (byName[program.name]));
            instance.run();
            const auto values = instance.savedValues();
            for (const auto& parameter : QVT::Parameters::table)
            {
                const auto value = program.values[(size_t)parameter.index];
                const auto expected = !program.setsParameter (parameter.index) ? mix
                                      : parameter.isChoice() ? value * (float)(parameter.numChoices - 1)
                                                             : value;
                EXPECT_NEAR (values.at (parameter.id), expected, 1e-6f) << parameter.id;
            }
        }
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);
}

// Hosts read a release from the description's minor and micro versions: both even (LV2's rule
// for a release), and those of the plug-in's own version.
TEST_F (Lv2Description, versionIsTheReleasedOne)
{
    ASSERT_NE (plugin, nullptr);
    int major = 0, minor = 0, micro = 0;
    ASSERT_EQ (std::sscanf (NIMBREL_VERSION, "%d.%d.%d", &major, &minor, &micro), 3);
    const auto* uri = lilv_plugin_get_uri (plugin);
    const auto described = std::make_pair (number (uri, LV2_CORE__minorVersion), number (uri, LV2_CORE__microVersion));
    EXPECT_EQ (described, std::make_pair ((float)minor, (float)micro));
    EXPECT_EQ (minor % 2, 0) << "an odd minor version marks a development version";
    EXPECT_EQ (micro % 2, 0) << "an odd micro version marks a development version";
}

} // namespace
