#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace nimbrel::test
{
/** A name no other process picks: CTest runs tests as parallel processes, and two of them
    asking for a "nonexistent" child at once get the same one. */
inline juce::File uniqueTempChild (const juce::String& prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::Uuid().toString());
}

/** A fresh empty folder, deleted with everything in it when the object goes. */
struct ScratchFolder
{
    juce::File folder = uniqueTempChild ("nimbrel-cli-test-");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
    /** Names of the files in the folder, hidden ones included. */
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

struct RunResult
{
    int exitCode = -1;
    juce::String out, err;
};

/** Runs the built nimbrel program with the arguments, capturing its two output streams (pipes,
    not a terminal). */
inline RunResult runNimbrel (const juce::StringArray& arguments)
{
    static const juce::File program (NIMBREL_BINARY_DIR "/tools/nimbrel/nimbrel");
    auto capture = uniqueTempChild ("nimbrel-run-");
    capture.createDirectory();

    auto quote = [] (const juce::String& s) { return "'" + s.replace ("'", "'\\''") + "'"; };
    juce::String command = quote (program.getFullPathName());
    for (auto& a : arguments)
        command << " " << quote (a);
    command << " >" << quote (capture.getChildFile ("out").getFullPathName()) << " 2>"
            << quote (capture.getChildFile ("err").getFullPathName()) << " </dev/null";

    RunResult result;
    auto status = std::system (command.toRawUTF8());
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.out = capture.getChildFile ("out").loadFileAsString();
    result.err = capture.getChildFile ("err").loadFileAsString();
    capture.deleteRecursively();
    return result;
}

inline juce::AudioFormatManager& audioFormats()
{
    static auto manager = []
    {
        auto m = std::make_unique<juce::AudioFormatManager>();
        m->registerBasicFormats();
        return m;
    }();
    return *manager;
}

/** Writes a WAV (bits 16, 24, or 32 for float) or, by extension, another type. */
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 32)
{
    file.deleteFile();
    auto* format = audioFormats().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        file.createOutputStream().release(), rate, (unsigned)audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct AudioFromFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bits = 0;
};

inline AudioFromFile readAudio (const juce::File& file)
{
    AudioFromFile result;
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr)
        return result;
    result.sampleRate = reader->sampleRate;
    result.bits = reader->bitsPerSample;
    result.audio.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&result.audio, 0, (int)reader->lengthInSamples, 0, true, true);
    return result;
}

/** Deterministic test signal: a decaying chirp plus a fixed-seed noise burst, different per channel. */
inline juce::AudioBuffer<float> testSignal (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (1234);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            auto t = i / rate;
            audio.setSample (
                ch, i,
                (float)(0.4 * std::sin (2.0 * M_PI * (200.0 + 800.0 * t + 50.0 * ch) * t) * std::exp (-3.0 * t) +
                        (i < samples / 4 ? 0.2 * (random.nextFloat() - 0.5) : 0.0)));
        }
    return audio;
}

} // namespace nimbrel::test
