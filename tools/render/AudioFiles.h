#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Thudlantern::Render
{
struct LoadedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

// Each function returns an empty string on success, otherwise one plain line for the user.
juce::String loadAudio (const juce::File& file, const juce::String& role, int maxChannels, LoadedAudio& out);

// Writes whole or not at all (Tools::writeOutputFile): a failed write leaves the old file as it was.
juce::String writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

// Whether an output format exists for the file's extension.
bool canWriteFormat (const juce::File& file);

bool isSameFile (const juce::File& a, const juce::File& b);

// Resamples with a windowed-sinc interpolator; the result has round(length * to / from) samples.
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate);
} // namespace Thudlantern::Render
