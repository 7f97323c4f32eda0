#include "FactoryBank.h"

#include <cctype>

namespace QVT::Programs
{
namespace
{
/** A bank program as a musician sets it: the texts the panel shows, read through each
    parameter's own law, but for Bass Cut, which keeps the value stored since the bank was made
    (the corner it gives, shown by the panel, beside it) so that every program sounds as it did. */
struct Row
{
    const char* name;
    float bassCut;      // normalised
    const char* damper; // the plate, "1" .. "10"
    const char* delay;  // ms
    const char* purpose;
};

// clang-format off
// Chosen by the decay tables (the damper's time against the part's note lengths and tempo) and on
// renders of the demo piece (the plate's low and low-mid level against its presence band): Bass
// Cut keeps the low end of the part out of the plate, Pre-Delay keeps the attack (consonants,
// picking, the stick) clear of the reverberation. The renders heard the corners written beside
// Bass Cut, which the panel showed lower at the time (40 Hz for 308 Hz).
constexpr Row bank[] = {
    {"Vocal Plate",        0.30102998f,   /* 308.0 Hz */ "4",  "60",  "Lead vocal: 2.5 s, starting after the consonants, lean in the low mids."},
    {"Ballad Vocal",       0.238560632f,  /* 246.2 Hz */ "6",  "90",  "Slow songs: 3.8 s behind the voice, a long gap before it blooms."},
    {"Backing Vocals",     0.5f,          /* 505.0 Hz */ "5",  "30",  "Harmonies and choirs: a thin 3.2 s wash that sits behind the lead."},
    {"Snare Plate",        0.30102998f,   /* 308.0 Hz */ "3",  "10",  "Snare and claps: 1.8 s, down 30 dB by the next backbeat at 120 BPM."},
    {"Drum Bus",           0.198970005f,  /* 207.0 Hz */ "2",  "5",   "The whole kit: 1.1 s that glues it without washing out the kick."},
    {"Tight Ambience",     0.0993285477f, /* 108.3 Hz */ "1",  "0",   "Any dry source: half a second of space, more felt than heard."},
    {"Acoustic Guitar",    0.198970005f,  /* 207.0 Hz */ "3",  "25",  "Strummed or picked guitar: 1.8 s, the picking stays clear."},
    {"Lead Guitar",        0.30102998f,   /* 308.0 Hz */ "5",  "110", "Solos: 3.2 s, held back long enough to keep the notes in front."},
    {"Piano",              0.0993285477f, /* 108.3 Hz */ "5",  "20",  "Grand or upright: 3.2 s that keeps the body of the left hand."},
    {"Strings and Pads",   0.15051499f,   /* 159.0 Hz */ "8",  "40",  "Sustained parts: 5.2 s that turns chords into a bed."},
    {"Brass and Horns",    0.198970005f,  /* 207.0 Hz */ "4",  "15",  "Horn sections and solo brass: 2.5 s, bright and close."},
    {"Long Ambient Plate", 0.0993285477f, /* 108.3 Hz */ "10", "120", "Ambient and sound design: the longest plate, 6.5 s, after a long pause."},
};
// clang-format on

float normalised (Parameters::Index index, std::string_view text)
{
    const auto& parameter = Parameters::describe (index);
    if (!parameter.isChoice())
        return Parameters::textToValue (parameter, text);
    for (int i = 0; i < parameter.numChoices; ++i)
        if (text == parameter.choices[(size_t)i])
            return (float)i / (float)(parameter.numChoices - 1);
    return parameter.defaultNormalised();
}

std::vector<Program> build()
{
    Program defaults{"Default", "Every control at its default, Mix included.", {}, {}};
    for (const auto& parameter : Parameters::table)
        defaults.set (parameter.index, parameter.defaultNormalised());

    std::vector<Program> programs{defaults};
    for (const auto& row : bank)
    {
        // The routing stays as the user set it; the power goes on; what a row leaves out of the
        // sound is the default.
        Program program{row.name, row.purpose, {}, {}};
        for (const auto& parameter : Parameters::table)
            if (parameter.role != Parameters::Role::routing)
                program.set (parameter.index, parameter.defaultNormalised());
        program.set (Parameters::power, normalised (Parameters::power, "On"));
        program.set (Parameters::bassCut, row.bassCut);
        program.set (Parameters::damper, normalised (Parameters::damper, row.damper));
        program.set (Parameters::delay, normalised (Parameters::delay, row.delay));
        programs.push_back (program);
    }
    return programs;
}

bool sameIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower ((unsigned char)a[i]) != std::tolower ((unsigned char)b[i]))
            return false;
    return true;
}
} // namespace

const std::vector<Program>& all()
{
    static const std::vector<Program> programs = build();
    return programs;
}

const Program* find (std::string_view name) noexcept
{
    for (const auto& program : all())
        if (sameIgnoringCase (program.name, name))
            return &program;
    return nullptr;
}

} // namespace QVT::Programs
