#pragma once

#include "Quillforge/Kit/Knob/KnobSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace Thudlantern
{
// The window's eight knobs, made, attached, dressed and placed from one table (KnobSet.cpp), so a
// knob is added or moved in one row. Message thread only.
class KnobSet
{
public:
    static constexpr std::size_t kCount = 8;

    KnobSet();
    // Lets every knob go of the look-and-feel, which is its owner's and may go first.
    ~KnobSet();

    // Gives the look-and-feel the cap pictures of the knobs' sizes, attaches the knobs to their
    // parameters (all but release, whose attachment follows its mode), gives them the look-and-feel,
    // their texts and styles, and adds them to `owner` in the table's order.
    void setUp (juce::Component& owner, Quillforge::KnobLookAndFeel&, juce::AudioProcessorValueTreeState&);

    // Null for an id that is not a knob's.
    Quillforge::KnobSlider* find (const juce::String& parameterId) noexcept;
    // For the table's own ids only.
    Quillforge::KnobSlider& operator[] (const char* parameterId) noexcept
    {
        auto* knob = find (parameterId);
        jassert (knob != nullptr);
        return *knob;
    }

    // Places every knob on a window at `scale`.
    void layOut (float scale);

    // A knob lets go of its parameter while something else moves it, and takes it again keeping the
    // texts it shows (the framework's attachment would put the parameter's own ones in).
    void detach (const char* parameterId);
    void reattach (const char* parameterId);

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    std::size_t indexOf (const char* parameterId) const noexcept;

    juce::AudioProcessorValueTreeState* tree = nullptr; // set by setUp
    // In the table's order; each attachment goes before its knob.
    std::array<std::unique_ptr<Quillforge::KnobSlider>, kCount> knobs;
    std::array<std::unique_ptr<SliderAttachment>, kCount> attachments;
};
} // namespace Thudlantern
