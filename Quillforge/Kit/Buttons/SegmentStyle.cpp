/*
 * Draws one button segment, picks its text colour, and times the flash that follows a click. A
 * trigger stamps the clock and starts a 60 Hz timer that repaints the owner until the level
 * reaches zero. The painting functions keep no state: the caller passes them the flash level along
 * with the on and hover flags.
 */
#include "Quillforge/Kit/Buttons/SegmentStyle.h"

namespace Quillforge::SegmentStyle
{
ClickFlash::ClickFlash (juce::Component& ownerToRepaint, Clock clockToUse) : owner (&ownerToRepaint), clock (std::move (clockToUse)) {}

ClickFlash::~ClickFlash() { stopTimer(); }

void ClickFlash::trigger()
{
    startMs = clock();
    owner->repaint();
    startTimerHz (60);
}

float ClickFlash::currentLevel() const
{
    if (startMs < 0.0)
        return 0.0f;
    const double elapsed = clock() - startMs;
    if (elapsed < 0.0)
        return 0.0f;
    if (elapsed <= holdMs)
        return 1.0f;
    // A click at 1000 ms read at 1260 ms has elapsed 260, so the level is 1 - (260 - 150) / 220 =
    // 0.5.
    return (float) juce::jlimit (0.0, 1.0, 1.0 - (elapsed - holdMs) / fadeMs);
}

void ClickFlash::timerCallback()
{
    // Repaint comes before the idle test, so the tick that finds level 0 still asks for a frame
    // without the flash.
    owner->repaint();
    if (currentLevel() <= 0.0f)
    {
        startMs = -1.0;
        stopTimer();
    }
}

void paintSegment (juce::Graphics& g, juce::Rectangle<float> bounds, const SegmentShape& shape, float unit, bool on, bool hover,
                   float flash, float outlineAlpha, const SegmentColours& colours)
{
    const auto rect = (shape.outline.getWidth() <= 0.0f || shape.outline.getHeight() <= 0.0f) ? bounds : shape.outline;
    // Half of the 1.5 unit stroke, which keeps the stroke's outer edge on the rectangle.
    const float inset = 0.75f * unit;
    const auto inner = juce::Rectangle<float> (rect.getX() + inset, rect.getY() + inset, std::max (0.0f, rect.getWidth() - 2.0f * inset),
                                               std::max (0.0f, rect.getHeight() - 2.0f * inset));
    juce::Path outline;
    outline.addRoundedRectangle (inner, 8.0f * unit);

    if (on || hover || flash > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The fills below cover the whole bounds, so this clip alone rounds them, and only where
        // the outline's corners fall.
        g.reduceClipRegion (outline);
        if (on)
        {
            g.setColour (colours.ink);
            g.fillRect (bounds);
        }
        else
        {
            if (hover)
            {
                g.setColour (colours.ink.withAlpha (0.14f));
                g.fillRect (bounds);
            }
            if (flash > 0.0f)
            {
                g.setColour (colours.ink.withAlpha (flash));
                g.fillRect (bounds);
            }
        }
    }

    if (! shape.noOutline)
    {
        g.setColour (colours.ink.withAlpha (outlineAlpha));
        g.strokePath (outline, juce::PathStrokeType (1.5f * unit));
    }

    if (shape.drawDivider)
    {
        g.setColour (colours.ink.withAlpha (0.45f * outlineAlpha));
        // Half the line's width inside the edge, so the full line stays within bounds.
        const float x = bounds.getRight() - 0.5f * unit;
        g.drawLine (x, rect.getY() + 1.5f * unit, x, rect.getBottom() - 1.5f * unit, unit);
    }
}

juce::Colour segmentTextColour (bool on, bool enabled, float flash, const SegmentColours& colours)
{
    if (! enabled)
    {
        const auto dim = colours.ink.withAlpha (0.28f);
        if (on || flash <= 0.0f)
            return dim;
        return dim.interpolatedWith (colours.darkText, flash);
    }
    const auto base = on ? colours.darkText : colours.ink;
    if (! on && flash > 0.0f)
        return base.interpolatedWith (colours.darkText, flash);
    return base;
}
} // namespace Quillforge::SegmentStyle
