/*
 * Builds, wires and places the editor's knobs from one static table. A row's index is also the
 * index of its knob and its attachment, so the constructor, setUp(), layOut() and the lookups by
 * parameter id all walk the same order. setUp() must come before reattach(), which needs the
 * parameter tree stored there. One row, release, gets no attachment here, and detach() and
 * reattach() assert that they are not called for it.
 */
#include "Editor/Controls/KnobSet.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/Window/WindowGeometry.h"
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"

#include <set>

namespace Thudlantern
{
namespace
{
namespace L = Layout;
namespace id = ParamIds;

struct Place
{
    L::Box box;            // design units, caption included
    int capDesignDiameter; // picks the cap pictures
    bool small;            // a small knob: a scaled-down face with its own hit area
};
Place large (const L::LargeKnob& k) { return { L::largeKnobBounds (k), k.designDiameter, false }; }
Place small (float centreX) { return { L::smallKnobBounds (centreX), L::smallKnobDesignDiameter, true }; }

struct Row
{
    const char *parameterId, *name, *unit;
    int decimals;
    Place place;
    bool attachedHere = true; // false: the release knob, attached by its mode
};

// In the order the knobs join the window.
const std::array<Row, KnobSet::kCount>& table()
{
    // Built on the first call and shared by every KnobSet afterwards. Adding a knob means adding a
    // row and raising kCount with it, since the loops run to kCount and not to the number of rows
    // written here.
    static const std::array<Row, KnobSet::kCount> rows { {
        { id::tune, "finetune", "st", 2, large (L::tuneKnob) },
        { id::depth, "depth", "dB", 1, large (L::depthKnob) },
        { id::width, "width", "Q", 2, large (L::widthKnob) },
        { id::slope, "slope", "%", 1, large (L::slopeKnob) },
        { id::attack, "attack", "ms", 1, large (L::attackKnob) },
        { id::release, "release", "ms", 1, large (L::releaseKnob), false },
        { id::hpf, "hpf", "Hz", 0, small (L::smallKnobCentresX[0]) },
        { id::length, "length", "%", 0, small (L::smallKnobCentresX[1]) },
    } };
    return rows;
}
} // namespace

KnobSet::KnobSet()
{
    // The slider type follows the row's small flag; layOut() relies on this when it casts.
    for (std::size_t i = 0; i < kCount; ++i)
        knobs[i] = table()[i].place.small ? std::make_unique<SmallKnobSlider>() : std::make_unique<Quillforge::KnobSlider>();
}

KnobSet::~KnobSet()
{
    // JUCE asserts when a look-and-feel is deleted while components still refer to it, so the
    // knobs let go of theirs first.
    for (auto& knob : knobs)
        knob->setLookAndFeel (nullptr);
}

void KnobSet::setUp (juce::Component& owner, Quillforge::KnobLookAndFeel& lookAndFeel, juce::AudioProcessorValueTreeState& parameters)
{
    // Kept as a bare pointer for reattach(), so the tree must outlive any later call to it.
    tree = &parameters;
    // The cap pictures of every knob size the table uses.
    std::set<int> capDiameters;
    // The set drops repeats: both small knobs share one diameter, so its pictures are added once.
    for (const auto& row : table())
        capDiameters.insert (row.place.capDesignDiameter);
    for (int diameter : capDiameters)
        lookAndFeel.addCapSources (diameter, Quillforge::KnobCapF2Assets::embeddedSizes());

    for (std::size_t i = 0; i < kCount; ++i)
    {
        const auto& row = table()[i];
        // The attachment first: it puts the parameter's own texts in, which configureKnob replaces.
        if (row.attachedHere)
            attachments[i] = std::make_unique<SliderAttachment> (parameters, row.parameterId, *knobs[i]);
        Quillforge::configureKnob (*knobs[i], owner, lookAndFeel, parameters, row.name, row.parameterId, row.unit, row.decimals);
    }

    auto& tune = (*this)[id::tune];
    tune.style.bipolar = true;

    auto& width = (*this)[id::width];
    // The low end of the dial carries the larger number because Q falls as the stored width rises.
    width.style.minNumeral = "8";
    width.style.maxNumeral = "0.5";
    // Width is stored as a width but read as the filter's Q, which runs the other way.
    width.textFromValueFunction = [] (double v) { return widthToText ((float) v) + " Q"; };
    width.valueFromTextFunction = [] (const juce::String& t) { return (double) widthFromText (t); };

    auto& hpf = (*this)[id::hpf];
    hpf.textFromValueFunction = [] (double v) { return hpfToText ((float) v); };
    hpf.valueFromTextFunction = [] (const juce::String& t) { return (double) hpfFromText (t); };
    // One tick per step of the parameter; without the parameter the style keeps its own count.
    if (auto* hpfParameter = parameters.getParameter (id::hpf))
        hpf.style.majorTickCount = hpfParameter->getNumSteps();

    for (std::size_t i = 0; i < kCount; ++i)
    {
        const auto& place = table()[i].place;
        knobs[i]->style.capDesignDiameter = place.capDesignDiameter;
        if (place.small)
            knobs[i]->style.faceScale = L::smallKnobScale;
    }
    // These two had their text functions replaced after they were configured, so the text on show
    // has to be made again.
    width.updateText();
    hpf.updateText();
}

// Compares the ids' characters, not their pointers. An unknown id gives kCount, which callers must
// check before indexing.
std::size_t KnobSet::indexOf (const char* parameterId) const noexcept
{
    std::size_t i = 0;
    while (i < kCount && juce::String (table()[i].parameterId) != parameterId)
        ++i;
    return i;
}

Quillforge::KnobSlider* KnobSet::find (const juce::String& parameterId) noexcept
{
    for (std::size_t i = 0; i < kCount; ++i)
        if (parameterId == table()[i].parameterId)
            return knobs[i].get();
    return nullptr;
}

// Every size is worked out afresh from design units, so repeated calls at different scales don't
// accumulate rounding.
void KnobSet::layOut (float scale)
{
    const float s = scale;
    for (std::size_t i = 0; i < kCount; ++i)
    {
        const auto& place = table()[i].place;
        auto& knob = *knobs[i];
        knob.style.windowScale = s;
        if (place.small)
            knob.style.numeralDiameter = L::smallKnobNumeralDiameter * s;
        knob.setBounds (Window::place (place.box, s));
        // The casts cut to whole pixels: a design width of 61 at scale 1.5 gives 91, not 91.5.
        knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, (int) (s * place.box.w), (int) (s * L::knobCaptionHeight));
        if (place.small)
            static_cast<SmallKnobSlider&> (knob).labelHitHalfWidth = L::smallKnobCaptionHitHalfWidth * s;
    }
}

// Destroying the attachment ends the link between knob and parameter in both directions; the knob
// itself stays as it is.
void KnobSet::detach (const char* parameterId)
{
    const auto i = indexOf (parameterId);
    jassert (i < kCount && table()[i].attachedHere);
    if (i < kCount)
        attachments[i].reset();
}

void KnobSet::reattach (const char* parameterId)
{
    const auto i = indexOf (parameterId);
    jassert (i < kCount && table()[i].attachedHere && tree != nullptr);
    // The assertion above vanishes in release builds, so this check is what keeps an unknown id
    // from indexing past the arrays.
    if (i == kCount || tree == nullptr)
        return;
    auto& knob = *knobs[i];
    // A new SliderAttachment overwrites both text functions with the parameter's own, so the
    // knob's are saved first and put back after. Without this, width would lose its Q reading
    // after a reattach.
    auto text = knob.textFromValueFunction;
    auto value = knob.valueFromTextFunction;
    attachments[i] = std::make_unique<SliderAttachment> (*tree, table()[i].parameterId, knob);
    knob.textFromValueFunction = std::move (text);
    knob.valueFromTextFunction = std::move (value);
    knob.updateText();
}
} // namespace Thudlantern
