/*
 * Reads and writes a position as five properties of a state tree, with a key prefix per mode so
 * that both modes fit side by side. Absent properties load as the defaults of an empty position.
 */
#include "Processor/RootPosition.h"
#include "Engine/NoteArithmetic.h"

#include "Processor/ParameterIds.h"

#include <cmath>

namespace Thudlantern
{
namespace
{
juce::Identifier key (int mode, const char* name)
{
    // Any mode other than punch uses the sub prefix.
    return juce::String (mode == DetectionModes::punch ? StateKeys::punchPrefix : StateKeys::subPrefix) + name;
}

int indexInRange (const juce::var& value, int highest)
{
    const int index = value.isVoid() ? 0 : (int) value;
    // Out of range falls back to 0 rather than the nearest end: with highest 11, a stored 12 gives
    // 0.
    return index >= 0 && index <= highest ? index : 0;
}
} // namespace

float RootPosition::frequencyHz() const noexcept
{
    // Tune is added to the note number before conversion, so it shifts pitch in semitones, not in
    // hertz.
    return Notes::frequencyOfMidi ((float) Notes::midiNoteOf (rootIndex, octIndex) + tuneSemitones);
}

RootPosition loadPosition (const juce::ValueTree& state, int mode)
{
    namespace k = StateKeys;
    RootPosition p;
    p.hasPosition = (bool) state.getProperty (key (mode, k::hasPosition), false);
    p.rootIndex = indexInRange (state.getProperty (key (mode, k::rootIndex)), 11);
    p.octIndex = indexInRange (state.getProperty (key (mode, k::octIndex)), 2);
    p.tuneSemitones = (float) (double) state.getProperty (key (mode, k::tuneSemitones), 0.0);
    p.statusText = state.getProperty (key (mode, k::statusText), juce::String()).toString();
    return p;
}

void storePosition (juce::ValueTree& state, int mode, const RootPosition& p)
{
    namespace k = StateKeys;
    // Each call notifies the tree's listeners separately, so one may see a new root beside the old
    // octave.
    state.setProperty (key (mode, k::hasPosition), p.hasPosition, nullptr);
    state.setProperty (key (mode, k::rootIndex), p.rootIndex, nullptr);
    state.setProperty (key (mode, k::octIndex), p.octIndex, nullptr);
    state.setProperty (key (mode, k::tuneSemitones), (double) p.tuneSemitones, nullptr);
    state.setProperty (key (mode, k::statusText), p.statusText, nullptr);
}
} // namespace Thudlantern
