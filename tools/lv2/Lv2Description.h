#pragma once

#include <string>
#include <vector>

namespace Thudlantern::Lv2
{
// What hosts need to know beyond what JUCE's generated dsp.ttl says: the real value of each scale
// point (JUCE writes normalised values on ranges given in real units) and which input groups are
// sidechains (JUCE leaves them looking like a second main input). The corrections also keep the
// description within the LV2 schema, as the LV2 validator reads it.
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
    std::string maintainerEmail;              // "someone@example.org"; used where JUCE wrote none
    // The LV2 plug-in classes the plug-in belongs to besides lv2:Plugin, as hosts file it:
    // "lv2:EQPlugin". JUCE's generator names none.
    std::vector<std::string> pluginClasses;
};

struct Outcome
{
    bool ok = false;
    std::string text;  // the corrected description when ok
    std::string error; // one plain line otherwise
};

// Corrects JUCE's dsp.ttl text. Running it on its own output changes nothing, so a build that
// relinks the bundle without regenerating the description stays correct. Besides the scale points
// and the sidechain: port properties leave the parameters (the schema gives them to ports alone),
// the plug-in is typed with its classes and as the project its name and maintainer describe, and
// the maintainer's address becomes a mailto: IRI (a bare address reads as a path inside the
// bundle).
Outcome correctDspTtl (const std::string& dspTtl, const Corrections& corrections);

// Corrects JUCE's ui.ttl text: only extension data stays listed as extension data, and only
// features as features.
Outcome correctUiTtl (const std::string& uiTtl);

// Corrects JUCE's manifest.ttl text: the key under which each program preset stores its number is
// defined, so the presets use no undefined property.
Outcome correctManifestTtl (const std::string& manifestTtl, const std::string& programKeyIri);

// A scale point value as the description writes it: whole numbers without a fraction.
std::string formatValue (double value);
} // namespace Thudlantern::Lv2
