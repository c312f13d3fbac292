/*
 * Synthesises the demo's two signals sample by sample from one set of settings, so both come out
 * with the same length and tempo. The kick restarts its oscillator on each beat, while the bass
 * carries one running phase through all its notes.
 */
#include "demo/DemoSignals.h"
#include "Engine/NoteArithmetic.h"

#include <cmath>

namespace Thudlantern::Demo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
}

double noteHz (int midiNote) { return Thudlantern::Notes::frequencyOfMidi ((double) midiNote); }

juce::AudioBuffer<float> makeDemoKick (const DemoSettings& s)
{
    const int length = (int) std::lround (s.seconds * s.sampleRate);
    // At 120 bpm and 48000 Hz a beat is 24000 samples, so 8 seconds hold 16 hits. The loop below
    // advances by this number, so it must stay above zero.
    const int beat = (int) std::lround (60.0 / s.bpm * s.sampleRate);
    juce::AudioBuffer<float> kick (1, length);
    kick.clear();
    juce::Random noise (0x7d1);
    auto* out = kick.getWritePointer (0);

    for (int start = 0; start < length; start += beat)
    {
        double phase = 0.0;
        const int hitLength = juce::jmin (beat, length - start);
        for (int i = 0; i < hitLength; ++i)
        {
            const double t = i / s.sampleRate;
            // The pitch falls towards the root with a 30 ms time constant: with a 55 Hz root it
            // starts at 180 Hz and is near 101 Hz after 30 ms.
            const double f = s.kickRootHz + (180.0 - s.kickRootHz) * std::exp (-t / 0.03);
            // Summing the phase keeps the wave continuous while the frequency moves.
            phase += twoPi * f / s.sampleRate;
            const double attack = juce::jmin (1.0, t / 0.001);
            const double body = std::sin (phase) * attack * std::exp (-t / 0.1);
            // The click draws a random number only during its first 4 ms, and the hiss draws from
            // the same generator, so reordering these lines changes the output.
            const double click = t < 0.004 ? (noise.nextDouble() * 2.0 - 1.0) * 0.25 * (1.0 - t / 0.004) : 0.0;
            const double hiss = (noise.nextDouble() * 2.0 - 1.0) * 0.01 * std::exp (-t / 0.05);
            out[start + i] = (float) (0.6 * body + click + hiss);
        }
    }
    return kick;
}

juce::AudioBuffer<float> makeDemoBass (const DemoSettings& s)
{
    const int length = (int) std::lround (s.seconds * s.sampleRate);
    const int eighth = (int) std::lround (30.0 / s.bpm * s.sampleRate);
    juce::AudioBuffer<float> bass (2, length);
    // A1 on most eighths, with passing notes: A1 A1 C2 A1 | A1 A1 G1 E1
    const int pattern[] = { 33, 33, 36, 33, 33, 33, 31, 28 };
    const int fade = (int) (0.004 * s.sampleRate);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const int step = i / eighth;
        const int inNote = i % eighth;
        const double f = noteHz (pattern[step % 8]);
        phase += twoPi * f / s.sampleRate;
        // At 48000 Hz `fade` is 192 samples, so sample 96 of a note has half level. Notes start
        // from zero, which hides the pitch change.
        const double env = juce::jmin (1.0, juce::jmin ((double) inNote / fade, (double) (eighth - inNote) / fade));
        const double tone = std::sin (phase) + 0.35 * std::sin (2.0 * phase) + 0.12 * std::sin (3.0 * phase);
        const double sample = 0.45 * env * tone;
        // A touch of width from a small level offset between the channels.
        bass.setSample (0, i, (float) (sample * 1.02));
        bass.setSample (1, i, (float) (sample * 0.98));
    }
    return bass;
}
} // namespace Thudlantern::Demo
