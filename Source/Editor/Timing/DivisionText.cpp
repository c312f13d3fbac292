/*
 * Text with a slash is read as a note value, turned into beats and then milliseconds; other text
 * must start with a number and is taken as milliseconds. Both routes end in nearestDivision, so
 * whatever parses gets a table index.
 */
#include "Editor/Timing/DivisionText.h"

#include "Editor/Timing/SyncDivision.h"
#include "Quillforge/Kit/Knob/KnobSlider.h"

namespace Thudlantern
{
namespace
{
bool isWholeNumber (const juce::String& s) { return s.isNotEmpty() && s.containsOnly ("0123456789"); }

// A note value's length in beats (a quarter note is one), or nothing.
std::optional<double> noteBeats (juce::String text)
{
    double factor = 1.0;
    if (text.endsWithChar ('d'))
        factor = 1.5;
    else if (text.endsWithChar ('t'))
        factor = 2.0 / 3.0;
    if (factor != 1.0)
        text = text.dropLastCharacters (1);
    const auto numerator = text.upToFirstOccurrenceOf ("/", false, false);
    const auto denominator = text.fromFirstOccurrenceOf ("/", false, false);
    // Six digits at most keep both numbers well inside an int. A second slash stays in the
    // denominator and fails the digit check.
    if (! isWholeNumber (numerator) || ! isWholeNumber (denominator) || numerator.length() > 6 || denominator.length() > 6)
        return std::nullopt;
    const int n = numerator.getIntValue(), d = denominator.getIntValue();
    if (n <= 0 || d <= 0)
        return std::nullopt;
    // Starting from 4.0 keeps the division fractional: "1/8d" is 4 / 8 * 1.5 = 0.75 beats, 375 ms
    // at 120 BPM.
    return 4.0 * n / d * factor;
}
} // namespace

std::optional<int> divisionFromText (const juce::String& typed, double bpm)
{
    const auto text = typed.removeCharacters (" \t").toLowerCase();
    const double msPerBeat = 60000.0 / usableTempo (bpm);
    if (text.containsChar ('/'))
    {
        if (const auto beats = noteBeats (text))
            return nearestDivision ((float) (*beats * msPerBeat), bpm);
        return std::nullopt;
    }
    if (Quillforge::startsWithNumber (text))
        return nearestDivision ((float) text.getDoubleValue(), bpm);
    return std::nullopt;
}
} // namespace Thudlantern
