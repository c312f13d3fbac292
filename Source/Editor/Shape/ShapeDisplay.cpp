/*
 * Draws the attack and release flanks as one open line from two normalised values. Painting uses
 * the values the last poll stored, not the live parameters, so a change shows once poll has seen
 * it and asked for a repaint.
 */
#include "Editor/Shape/ShapeDisplay.h"

#include "Editor/Shape/ShapeGeometry.h"
#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
// The stored values start at -1, outside the normalised range, so this first poll always takes the
// real ones.
ARShapeDisplay::ARShapeDisplay (ThudlanternProcessor& p) : processor (p) { poll(); }

float ARShapeDisplay::attackValue() const
{
    auto* attack = processor.getParameterTree().getParameter (ParamIds::attack);
    return attack != nullptr ? attack->getValue() : 0.0f;
}

float ARShapeDisplay::releaseValue() const
{
    auto* release = processor.getParameterTree().getParameter (ParamIds::release);
    if (release == nullptr)
        return 0.0f;
    // The release the knob shows: the division's time while it shows one.
    const auto& sync = processor.getReleaseSync();
    if (! sync.knobShowsDivision())
        return release->getValue();
    const auto range = release->getNormalisableRange();
    // The division's time is held to the release range first, so one longer than the range's end
    // draws as 1.
    return release->convertTo0to1 (juce::jlimit (range.start, range.end, sync.knobDivisionMs()));
}

bool ARShapeDisplay::poll()
{
    const float a = attackValue(), r = releaseValue();
    if (a == lastAttack && r == lastRelease)
        return false;
    lastAttack = a;
    lastRelease = r;
    repaint();
    return true;
}

void ARShapeDisplay::paint (juce::Graphics& g)
{
    const float s = scale;
    // A value of 0 still leaves a slope: at scale 1 the attack foot stays 2 units left of the apex
    // and the release foot 10 units right.
    const auto t = Shape::triangle (getLocalBounds().toFloat(), s, std::max (0.0f, lastAttack), std::max (0.0f, lastRelease));
    juce::Path path;
    path.startNewSubPath (t.attackFoot);
    path.lineTo (t.apex);
    path.lineTo (t.releaseFoot);
    g.setColour (juce::Colour (0xffb3b3b3));
    g.strokePath (path, juce::PathStrokeType (2.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
} // namespace Thudlantern
