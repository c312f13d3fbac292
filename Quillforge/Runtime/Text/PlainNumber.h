#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Quillforge
{
// Numbers in text that may come from anywhere. The framework's text-to-number readers overflow a
// signed int on a long run of digits or a long exponent (undefined behaviour), so text goes
// through these instead.

// A plain decimal number of a sane length: optional sign, digits with an optional point, an
// optional exponent of at most three digits, spaces around it allowed ("0.8", "-12", "1.5e-3").
// Nothing for anything else. An exponent beyond the double range gives an infinity.
std::optional<double> readPlainDecimal (const juce::String& text);

// The whole number at the start of the text, read as juce::String::getIntValue reads it (leading
// spaces, an optional minus, digits, anything after them ignored, 0 when there are none), but held
// at the ends of the int range instead of wrapping around.
int readLeadingWholeNumber (const juce::String& text);
} // namespace Quillforge
