#pragma once

#include "Engine/NoteArithmetic.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern
{
// A float parameter that hosts show as a stepped control with a fixed number of positions.
class SteppedFloatParameter : public juce::AudioParameterFloat
{
public:
    SteppedFloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                           juce::NormalisableRange<float> valueRange, float defaultValue,
                           const juce::AudioParameterFloatAttributes& attributes, int numberOfSteps);

    int getNumSteps() const override;
    bool isDiscrete() const override;

private:
    int steps;
};

// Display text of "width": the user sees the filter Q, which falls as the stored width grows.
juce::String widthToText (float value);
float widthFromText (const juce::String& text);

juce::String hpfToText (float value);
float hpfFromText (const juce::String& text);

inline constexpr const auto& rootChoices = Notes::kNames;
inline constexpr const char* syncDivisionChoices[] = { "1/16", "1/16T", "1/16D", "1/8", "1/8T", "1/8D" };

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace Thudlantern
