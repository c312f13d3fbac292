/*
 * Builds the plug-in's complete parameter list, with the ranges, defaults and text conversions
 * that hosts, saved states and the editor rely on. createParameterLayout adds the parameters one
 * by one, and the small helpers above it supply skewed ranges, choice lists and the text shown for
 * width and HPF. Loading a state also leans on these definitions: a missing or unreadable value
 * takes the default given here, and others are limited and snapped by the range. Changing a
 * default or an interval therefore changes how existing projects load.
 */
#include "Processor/Parameters.h"
#include "Engine/NoteArithmetic.h"

#include "Processor/ParameterIds.h"

namespace Thudlantern
{
namespace
{
juce::ParameterID pid (const char* id) { return { id, 0 }; }

// The centre is the plain value at normalised 0.5 and must lie strictly between start and end.
// With 0, 40 and 9, half a knob's travel covers 0 to 9 and the other half 9 to 40.
juce::NormalisableRange<float> skewedRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.setSkewForCentre (centre);
    return range;
}

// Item order matters: a choice parameter's value is the index into this list, so reordering the
// items changes what a stored index selects.
juce::StringArray toArray (const char* const* items, int count)
{
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        result.add (items[i]);
    return result;
}
} // namespace

SteppedFloatParameter::SteppedFloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                              juce::NormalisableRange<float> valueRange, float defaultValue,
                                              const juce::AudioParameterFloatAttributes& attributes, int numberOfSteps)
    : juce::AudioParameterFloat (parameterId, parameterName, valueRange, defaultValue, attributes), steps (numberOfSteps)
{
}

// Only reports the count to the host; the snapping comes from the range's interval, so the two
// have to agree.
int SteppedFloatParameter::getNumSteps() const { return steps; }
bool SteppedFloatParameter::isDiscrete() const { return true; }

juce::String widthToText (float value)
{
    const auto q = Thudlantern::Notes::qOfWidth (value);
    return juce::String (q, 2);
}

float widthFromText (const juce::String& text)
{
    // Limited before converting, so text without a number, which reads as 0, becomes Q 0.5.
    const auto q = juce::jlimit (0.5f, 8.0f, text.getFloatValue());
    return Thudlantern::Notes::widthOfQ (q);
}

juce::String hpfToText (float value)
{
    // With steps of 20 from 0, only the lowest position reads as off.
    if (value < 1.0f)
        return "off";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float hpfFromText (const juce::String& text)
{
    if (text.trim() == "off")
        return 0.0f;
    // Reads the leading number and ignores the unit, so "120 Hz" gives 120. The parameter's range
    // then snaps it: 125 also becomes 120.
    return text.getFloatValue();
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    namespace id = ParamIds;

    // Parameters are added in the same order as ParamIds::all, the host order.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (
        std::make_unique<juce::AudioParameterChoice> (pid (id::root), "Root", toArray (rootChoices, (int) std::size (rootChoices)), 0));
    // The default is an index, not the label: 1 selects "2".
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id::oct), "Oct", juce::StringArray { "1", "2", "3" }, 1));
    layout.add (std::make_unique<Float> (pid (id::tune), "Tune", juce::NormalisableRange<float> (-1.0f, 1.0f, 0.001f), 0.0f,
                                         FloatAttributes().withLabel ("st")));
    // Max mode drives depth, width and slope to the upper ends of their ranges, so moving an end
    // moves its target too.
    layout.add (std::make_unique<Float> (pid (id::depth), "Depth", skewedRange (0.0f, 40.0f, 0.01f, 9.0f), 0.0f,
                                         FloatAttributes().withLabel ("dB")));
    layout.add (std::make_unique<Float> (pid (id::width), "Width", juce::NormalisableRange<float> (0.5f, 8.0f, 0.01f), 0.5f,
                                         FloatAttributes()
                                             .withLabel ("Q")
                                             .withStringFromValueFunction ([] (float v, int) { return widthToText (v); })
                                             .withValueFromStringFunction ([] (const juce::String& t) { return widthFromText (t); })));
    layout.add (std::make_unique<Float> (pid (id::slope), "Slope", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 0.0f,
                                         FloatAttributes().withLabel ("%")));
    layout.add (std::make_unique<Float> (pid (id::attack), "Attack", skewedRange (0.1f, 50.0f, 0.01f, 11.0f), 0.1f,
                                         FloatAttributes().withLabel ("ms")));
    layout.add (std::make_unique<Float> (pid (id::release), "Release", skewedRange (12.0f, 375.0f, 0.1f, 83.0f), 20.0f,
                                         FloatAttributes().withLabel ("ms")));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id::releaseSync), "Release Sync", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id::releaseSyncDivision), "Sync Note",
                                                              toArray (syncDivisionChoices, (int) std::size (syncDivisionChoices)), 5));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id::bypass), "Bypass", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id::delta), "Delta", false));
    // The last argument counts both ends: 300 / 20 + 1 = 16.
    layout.add (
        std::make_unique<SteppedFloatParameter> (pid (id::hpf), "HPF", juce::NormalisableRange<float> (0.0f, 300.0f, 20.0f), 0.0f,
                                                 FloatAttributes()
                                                     .withLabel ("Hz")
                                                     .withStringFromValueFunction ([] (float v, int) { return hpfToText (v); })
                                                     .withValueFromStringFunction ([] (const juce::String& t) { return hpfFromText (t); }),
                                                 16));
    // Likewise (100 - 10) / 5 + 1 = 19 steps.
    layout.add (std::make_unique<SteppedFloatParameter> (pid (id::length), "Length", juce::NormalisableRange<float> (10.0f, 100.0f, 5.0f),
                                                         100.0f, FloatAttributes().withLabel ("%"), 19));
    return layout;
}
} // namespace Thudlantern
