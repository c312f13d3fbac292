#pragma once

#include <string>
#include <vector>

namespace Thudlantern::Lv2
{
// What hosts need to know beyond what JUCE's generated dsp.ttl says: the real value of each scale
// point (JUCE writes normalised values on ranges given in real units) and which input groups are
// sidechains (JUCE leaves them looking like a second main input).
struct ScalePoints
{
    std::string iri;            // the parameter's name in the description, "root" for plug:root
    std::vector<double> values; // in the parameter's own units, in the order of its scale points
};

struct Corrections
{
    std::vector<ScalePoints> parameters;
    std::string mainInputGroup;               // "input_group_1"
    std::vector<std::string> sidechainGroups; // "input_group_2"
};

struct Outcome
{
    bool ok = false;
    std::string text;  // the corrected description when ok
    std::string error; // one plain line otherwise
};

// Corrects JUCE's dsp.ttl text. Running it on its own output changes nothing, so a build that
// relinks the bundle without regenerating the description stays correct.
Outcome correctDspTtl (const std::string& dspTtl, const Corrections& corrections);

// A scale point value as the description writes it: whole numbers without a fraction.
std::string formatValue (double value);
} // namespace Thudlantern::Lv2
