#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern
{
// What a user types into the synced release knob, as a division of the release-sync table at a
// tempo. Case and spaces do not matter.
//  - A note value "n/d", optionally dotted ("d") or a triplet ("t"): "1/8d", "1/16T", "1 / 8". A
//    value the table lacks gives the division nearest in length ("1/4" the longest, "1/8d";
//    "1/32" the shortest, "1/16t"), as a typed number beyond a knob's range gives its end.
//  - A plain number is milliseconds, as the knob has always read it: the division nearest to that
//    time at the tempo ("250" is "1/8" at 120 BPM), also where the time lies beyond the release
//    knob's own range.
// Nothing for text that is neither (a word, "1/0", "1/8x").
std::optional<int> divisionFromText (const juce::String& typed, double bpm);
} // namespace Thudlantern
