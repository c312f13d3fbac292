#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Thudlantern::Demo
{
struct DemoSettings
{
    double sampleRate = 48000.0;
    double seconds = 8.0;
    double bpm = 120.0;
    double kickRootHz = 55.0; // A1: the tail the kick's pitch sweep settles on
};

// A synthetic kick on every beat: a pitch sweep from about 180 Hz into a decaying tail at the
// root, a short click and a little noise. Deterministic (fixed noise seed). Mono.
juce::AudioBuffer<float> makeDemoKick (const DemoSettings& settings);

// A stereo bass line of eighth notes whose main note sits on the kick's root, so that the two
// collide where the plug-in carves.
juce::AudioBuffer<float> makeDemoBass (const DemoSettings& settings);

// Frequency of a MIDI note number.
double noteHz (int midiNote);
} // namespace Thudlantern::Demo
