#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Quillforge
{
// Where what a Graphics draws lands, when it draws with the framework's software renderer (the
// screen's and every snapshot's renderer here): the transform from its coordinates into its
// target's pixels, and the bounds of its clip in those pixels. A picture of one's own drawn 1:1
// onto those pixels needs both: at a fractional density the density alone does not say where,
// between two pixels, a component's edge falls, nor which pixels a clip's edge takes in.
struct DeviceView
{
    juce::AffineTransform transform;
    juce::Rectangle<int> clipBounds; // empty when nothing can be drawn
};

std::optional<DeviceView> deviceView (juce::Graphics& g);
} // namespace Quillforge
