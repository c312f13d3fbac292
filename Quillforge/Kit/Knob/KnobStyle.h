#pragma once

#include <juce_core/juce_core.h>

namespace Quillforge
{
// How one knob is drawn beyond its value, given by its owner and read by KnobLookAndFeel. Every
// field has a working default, so a knob nobody styled still draws as a plain large knob.
struct KnobStyle
{
    juce::String name;                   // the bold caption before the value
    juce::String widestValue;            // sizes the value's slot, so the caption does not jump as the value changes
    juce::String minNumeral, maxNumeral; // at the scale's two ends; both empty: no numerals
    bool bipolar = false;                // the arc starts at the top, where a "0" numeral sits
    int majorTickCount = 0;              // below 2: every tenth of the 101 ticks is major
    float faceScale = 1.0f;              // the face's size against a large knob's: tick gaps and arc width follow it
    int capDesignDiameter = 0;           // picks the cap pictures; 0: the plain disc
    float numeralDiameter = 0.0f;        // numerals sized as for a face this wide (pixels); 0: the face's own
    float windowScale = 1.0f;            // the window's scale: the design's fixed sizes (ring gaps, font floors) follow it
};
} // namespace Quillforge
