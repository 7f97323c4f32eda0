/*
 * Moves whole audio files between disk and memory for the renderer. One shared format manager
 * knows WAV, AIFF and FLAC; reading picks the type from the file's contents, and writing picks it
 * from the target's extension. readAudioFile refuses folders, missing files, unknown types,
 * channel counts other than one or two, sample rates outside 1 kHz to 768 kHz and lengths past
 * half of int's range, all before it allocates the buffer. writeAudioFile first runs
 * checkOutputFile, then writes into a hidden temporary file beside the target, and replaces the
 * target only after the writer has flushed without a stream error.
 */
#include "AudioFileIO.h"

#include <limits>

namespace QVT::Cli
{
namespace
{
juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

// The three file types the renderer reads and writes.
juce::AudioFormatManager& formats()
{
    // Built once, on the first call, by a static initialiser; the manager owns the registered
    // formats, and passing true for WAV makes it the default format.
    static auto manager = []
    {
        auto m = std::make_unique<juce::AudioFormatManager>();
        m->registerFormat (new juce::WavAudioFormat(), true);
        m->registerFormat (new juce::AiffAudioFormat(), false);
        m->registerFormat (new juce::FlacAudioFormat(), false);
        return m;
    }();
    return *manager;
}

// "WAV", "AIFF", "FLAC" (the framework's names end in " file").
juce::String typeName (juce::AudioFormat& format)
{
    // For example "WAV file" becomes "WAV".
    return format.getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

juce::AudioFormat* formatForExtension (const juce::File& file)
{
    // A name with no extension yields nullptr here, so checkOutputFile reports an unknown file
    // type instead of asking the manager.
    auto extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return nullptr;
    return formats().findFormatForFileExtension (extension);
}
} // namespace

juce::String readAudioFile (const juce::File& file, AudioFileContents& contents)
{
    if (file.isDirectory())
        return "cannot read input " + quoted (file) + ": it is a folder";
    if (!file.existsAsFile())
        return "cannot read input " + quoted (file) + ": no such file";

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return "cannot read input " + quoted (file) + ": the file cannot be opened";

    // The type is recognised from the contents, whatever the extension says.
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return "cannot read input " + quoted (file) + ": not a WAV, AIFF or FLAC file";

    // These checks come before setSize, so a header with absurd numbers never leads to a huge
    // allocation.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return "input " + quoted (file) + " has " + juce::String (reader->numChannels) +
               " channels; only mono and stereo files can be rendered";
    // Written as a negated range test so that a NaN rate fails it too.
    if (!(reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        return "input " + quoted (file) + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";
    // The bound keeps the length within int for the cast and the buffer below.
    if (reader->lengthInSamples < 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return "input " + quoted (file) + " is too long to render in one piece";

    auto length = (int)reader->lengthInSamples;
    contents.sampleRate = reader->sampleRate;
    contents.samples.setSize ((int)reader->numChannels, length);
    // Reads every frame into the buffer from its first sample; a short read is reported as damaged
    // or cut-short data.
    if (!reader->read (&contents.samples, 0, length, 0, true, true))
        return "cannot read input " + quoted (file) + ": the audio data is damaged or cut short";
    return {};
}

juce::String checkOutputFile (const juce::File& file, SampleFormat format)
{
    auto* type = formatForExtension (file);
    if (type == nullptr)
        return "cannot write " + quoted (file) + ": unknown file type (use .wav, .aiff or .flac)";
    // The bit depth comes from the --bits choice (16, 24 or 32), checked against the depths the
    // chosen file type reports it can hold.
    if (!type->getPossibleBitDepths().contains (bitsPerSample (format)))
        return "cannot write " + quoted (file) + ": " + typeName (*type) + " files cannot hold " + describe (format) +
               " samples";
    if (file.isDirectory())
        return "cannot write " + quoted (file) + ": it is a folder";
    if (!file.getParentDirectory().isDirectory())
        return "cannot write " + quoted (file) + ": the folder does not exist";
    return {};
}

juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                             SampleFormat format)
{
    if (auto error = checkOutputFile (file, format); error.isNotEmpty())
        return error;

    auto* type = formatForExtension (file);
    // Any early return below leaves the target untouched, because the TemporaryFile deletes its
    // own file when it goes out of scope.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope makes the writer, and the stream it owns, close before the temporary
        // file is moved into place.
        std::unique_ptr<juce::FileOutputStream> stream (temporary.getFile().createOutputStream());
        if (stream == nullptr || stream->failedToOpen())
            return "cannot write " + quoted (file) + ": the folder is not writable";

        std::unique_ptr<juce::AudioFormatWriter> writer (type->createWriterFor (
            stream.get(), sampleRate, (unsigned int)samples.getNumChannels(), bitsPerSample (format), {}, 0));
        if (writer == nullptr)
            return "cannot write " + quoted (file) + ": " + typeName (*type) + " files cannot store this audio";
        // Released only after the writer exists: if createWriterFor fails, the unique_ptr still
        // deletes the stream, and once it succeeds the writer deletes it, so it must not be
        // deleted twice.
        auto* rawStream = stream.release(); // the writer owns it now

        if (!writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            return "cannot write " + quoted (file) + ": the samples could not be converted";
        writer->flush();
        // Checked after the flush so that errors from the last buffered writes are seen as well.
        if (rawStream->getStatus().failed())
            return "cannot write " + quoted (file) + ": " + rawStream->getStatus().getErrorMessage();
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + quoted (file) + ": the finished file could not be moved into place";
    return {};
}

} // namespace QVT::Cli
