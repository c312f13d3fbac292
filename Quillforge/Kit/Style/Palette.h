#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Quillforge
{
// The kit's default colours. Widgets keep their own copy, so an owner can recolour one widget
// without touching the others.
namespace Palette
{
inline const juce::Colour ink { 0xffaa9b87 };      // text, outlines and accents
inline const juce::Colour darkText { 0xff1c1919 }; // text on a lit (ink-filled) segment
inline const juce::Colour gold { 0xffd1a153 };     // the cube toggle's swirl
inline const juce::Colour capFallback { 0xff141211 };
inline const juce::Colour knobTrack { 0xff3a302a };
inline const juce::Colour glass { 0xff0e0f10 }; // the panel's dark display glass
} // namespace Palette
} // namespace Quillforge
