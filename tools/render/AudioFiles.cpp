/*
 * Loads audio files into float buffers, encodes buffers back into files and converts between
 * sample rates. Reading and writing share one lazily filled format manager, and a writer is picked
 * by the file extension alone. Loading checks everything the reader reports before it allocates or
 * decodes. Writing encodes in memory and hands over the bytes only once the encoder has closed.
 * Resampling works on buffers alone and touches no file.
 */
#include "render/AudioFiles.h"

#include "common/OutputFiles.h"

namespace Thudlantern::Render
{
namespace
{
juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager manager;
    // Registers the formats on the first call only; later calls find the list filled, so no format
    // is added twice.
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}

juce::File canonical (const juce::File& f) { return f.isSymbolicLink() ? f.getLinkedTarget() : f; }
} // namespace

// Compares paths after following a link on either side, not contents: a link and its target count
// as the same file.
bool isSameFile (const juce::File& a, const juce::File& b) { return canonical (a) == canonical (b); }

// Looks at the extension only, so writeAudio can still refuse the channel count or sample rate.
bool canWriteFormat (const juce::File& file) { return formats().findFormatForFileExtension (file.getFileExtension()) != nullptr; }

juce::String loadAudio (const juce::File& file, const juce::String& role, int maxChannels, LoadedAudio& out)
{
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
        return role + " file not found: " + path;

    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
        return role + " file cannot be read: " + path;

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return role + " file is not in a supported audio format (WAV, AIFF, FLAC, Ogg Vorbis): " + path;
    if ((int) reader->numChannels > maxChannels)
        return role + " file has " + juce::String (reader->numChannels) + " channels; at most " + juce::String (maxChannels) +
               " are supported: " + path;
    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
        return role + " file has no audio: " + path;
    // Buffers are sized by int, so this must come before the casts below. At 44100 Hz the limit is
    // about 13.5 hours.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        return role + " file is too long: " + path;

    // From here on the caller's object changes: after a decoding failure it holds the new rate and
    // size, so go by the returned text.
    out.sampleRate = reader->sampleRate;
    out.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&out.buffer, 0, (int) reader->lengthInSamples, 0, true, true))
        return role + " file could not be decoded: " + path;
    return {};
}

juce::String writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return "output format not supported (use .wav, .aiff, .flac or .ogg): " + file.getFullPathName();

    // Takes the deepest format up to 24 bits: 8, 16, 24, 32 gives 24. A first entry above 24
    // stays, since the loop only raises the value.
    auto depths = format->getPossibleBitDepths();
    int bits = depths.isEmpty() ? 16 : depths[0];
    for (auto d : depths)
        if (d <= 24)
            bits = juce::jmax (bits, d);

    // Encoded in memory first: the writer finishes the file (its header) only as it goes, when no
    // one can ask its stream any more whether every byte arrived. The file is then written whole.
    juce::MemoryBlock encoded;
    {
        // The inner scope matters: closing it destroys the writer, which finishes the header and
        // deletes the stream, and only then is the encoded block complete.
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
        const auto qualities = format->getQualityOptions();
        // Quality is an index into the format's own list, capped at 8: eleven options give 8,
        // three give 2, none gives 0.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {},
                                     qualities.isEmpty() ? 0 : juce::jmin (qualities.size() - 1, 8)));
        if (writer == nullptr)
            return "the output format cannot store " + juce::String (buffer.getNumChannels()) + " channels at " +
                   juce::String (sampleRate) + " Hz: " + file.getFullPathName();
        // Released only after the null check: when no writer is made, the stream still belongs to
        // the unique_ptr, which frees it.
        stream.release(); // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return "cannot encode the output file: " + file.getFullPathName();
    }
    return Tools::writeOutputFile (file, encoded, "output file");
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate)
{
    const double ratio = fromRate / toRate; // input samples consumed per output sample
    // One second at 44100 Hz taken to 48000 Hz gives 48000 samples. Both rates must be above zero.
    const int outLength = (int) std::llround ((double) input.getNumSamples() * toRate / fromRate);
    juce::AudioBuffer<float> output (input.getNumChannels(), outLength);

    // The interpolator delays by its algorithmic latency; priming it with that many input samples
    // at unity speed lines output sample 0 up with input sample 0. Silence at the end lets it
    // read past the last sample.
    const int latency = (int) juce::WindowedSincInterpolator::getBaseLatency();
    // Priming uses up one latency's worth of input, which leaves latency + 16 silent samples
    // behind the end.
    const int padding = 2 * latency + 16;
    juce::AudioBuffer<float> padded (1, input.getNumSamples() + padding);
    juce::HeapBlock<float> scratch ((size_t) latency);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
    {
        padded.clear();
        padded.copyFrom (0, 0, input, ch, 0, input.getNumSamples());
        // The interpolator carries filter history, so each channel gets a fresh one; a shared one
        // would leak the previous channel's tail into the next.
        juce::WindowedSincInterpolator interpolator;
        const auto* in = padded.getReadPointer (0);
        const int primed = interpolator.process (1.0, in, scratch.get(), latency);
        // Continues where priming stopped, and the count of remaining samples keeps it inside the
        // padded buffer. The final 0 means no wrap-around.
        interpolator.process (ratio, in + primed, output.getWritePointer (ch), outLength, padded.getNumSamples() - primed, 0);
    }
    return output;
}
} // namespace Thudlantern::Render
