/*
 * Paints four kinds of button from public fields that the owner sets, mostly through the shared
 * segment painter. A click here only triggers the flash and leaves the selection fields alone, so
 * the picture of what is selected changes when the owner changes them. Each paint turns the held
 * state or the current flash level into one number, f, which drives both the segment and the
 * caption colour. The last button can also paint itself as a plain pill, without the segment
 * painter or the flash.
 */
#include "Quillforge/Kit/Buttons/SegmentButtons.h"

#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include <cmath>

namespace Quillforge
{
namespace
{
// Height before the window scale: at a unit of 1.5 the caption is 25.8 high.
constexpr float captionHeight = 17.2f;
}

ABToggleButton::ABToggleButton() : juce::Button ("ABToggleButton") {}

void ABToggleButton::clicked() { flash.trigger(); }

void ABToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    // A held button shows the full flash; once released it follows the level the flash has
    // reached.
    const float f = down ? 1.0f : flash.currentLevel();
    SegmentStyle::paintSegment (g, bounds, segment, unit, false, highlighted, f, 1.0f, colours);

    const auto c = colours.ink.interpolatedWith (colours.darkText, f);
    const auto font = boldTextFont (captionHeight * unit);
    g.setFont (font);
    const juce::String parts[] = { "a", "/", "b" };
    // Alphas multiply the mixed colour's own alpha, so the slash and the inactive letter stay
    // dimmer during a flash too.
    const float alphas[] = { showingA ? 1.0f : 0.35f, 0.35f, showingA ? 0.35f : 1.0f };
    float widths[3], total = 0.0f;
    // All widths are needed before drawing, since the three parts are centred as one row: widths
    // of 10, 5 and 10 about a centre of 50 start at 37.5, 47.5 and 52.5.
    for (int i = 0; i < 3; ++i)
        total += (widths[i] = font.getStringWidthFloat (parts[i]));
    float x = bounds.getCentreX() - total / 2.0f;
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (c.withMultipliedAlpha (alphas[i]));
        g.drawText (parts[i], juce::Rectangle<float> (x, bounds.getY(), widths[i], bounds.getHeight()), juce::Justification::centred,
                    false);
        x += widths[i];
    }
}

AutoDetectButton::AutoDetectButton (juce::String text) : juce::Button ("AutoDetectButton"), caption (std::move (text)) {}

void AutoDetectButton::clicked() { flash.trigger(); }

void AutoDetectButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    // Being disabled cancels the held look but not a flash already running, which still plays out.
    const float f = enabled && down ? 1.0f : flash.currentLevel();
    SegmentStyle::paintSegment (g, bounds, {}, unit, false, enabled && highlighted, f, enabled ? 1.0f : 0.28f, colours);
    auto c = enabled ? colours.ink : colours.ink.withAlpha (0.28f);
    if (f > 0.0f)
        c = c.interpolatedWith (colours.darkText, f);
    g.setColour (c);
    g.setFont (boldTextFont (captionHeight * unit));
    g.drawText (caption, bounds, juce::Justification::centred, false);
}

SubPunchButton::SubPunchButton (juce::String left, juce::String right)
    : juce::Button ("SubPunchButton"), leftCaption (std::move (left)), rightCaption (std::move (right))
{
}

void SubPunchButton::clicked() { flash.trigger(); }

void SubPunchButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    // The split falls on a whole pixel so that the two clip regions, which are widened to whole
    // pixels, meet without overlapping. A width of 101 gives halves of 51 and 50.
    const float xMid = std::round (bounds.getX() + bounds.getWidth() / 2.0f);
    const auto left = juce::Rectangle<float>::leftTopRightBottom (bounds.getX(), bounds.getY(), xMid, bounds.getBottom());
    const auto right = juce::Rectangle<float>::leftTopRightBottom (xMid, bounds.getY(), bounds.getRight(), bounds.getBottom());
    const float f = enabled && down ? 1.0f : flash.currentLevel();
    const float outlineAlpha = enabled ? 1.0f : 0.28f;
    const bool hover = enabled && highlighted;
    const auto font = boldTextFont (captionHeight * unit);

    // Paints one half with the clip limited to its own area, while the shape passed along carries
    // the bounds of the whole button. The clip ends with the inner scope, so the caption is drawn
    // without it.
    auto half = [&] (juce::Rectangle<float> area, bool on, bool divider, const juce::String& text)
    {
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (area.getSmallestIntegerContainer());
            SegmentStyle::paintSegment (g, area, { bounds, divider, false }, unit, on, hover, f, outlineAlpha, colours);
        }
        g.setColour (SegmentStyle::segmentTextColour (on, enabled, f, colours));
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, false);
    };
    // A disabled button fills neither half, whatever is selected. Both halves share the same f, so
    // a click flashes the whole button.
    half (left, enabled && ! punchSelected, true, leftCaption);
    half (right, enabled && punchSelected, false, rightCaption);
}

PillButton::PillButton (const juce::String& caption, bool isLit) : juce::Button (caption), text (caption), lit (isLit) {}

void PillButton::clicked()
{
    // The free-standing pill never reads the flash level, so there is nothing to trigger for it.
    if (segmentMode)
        flash.trigger();
}

void PillButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    if (segmentMode)
    {
        // A lit segment loses its fill while disabled, but lit itself is kept and shows again once
        // enabled.
        const bool on = enabled && lit;
        const float f = enabled && down ? 1.0f : flash.currentLevel();
        SegmentStyle::paintSegment (g, bounds, segment, unit, on, enabled && highlighted, f, 1.0f, colours);
        g.setColour (SegmentStyle::segmentTextColour (on, enabled, f, colours));
        g.setFont (boldTextFont (captionHeight * unit));
        g.drawText (text, bounds, juce::Justification::centred, false);
        return;
    }

    const float radius = 8.0f * unit;
    // The inset is half the 1.5 stroke, so the outline's outer edge lands on the bounds and
    // matches the size of the filled pill.
    const auto inset = bounds.reduced (0.75f * unit);
    g.setFont (boldTextFont (fontSize * unit));
    // Disabled pills are drawn as a faint outline even when lit.
    if (! enabled)
    {
        g.setColour (colours.ink.withAlpha (0.28f));
        g.drawRoundedRectangle (inset, radius, 1.5f * unit);
        g.drawText (text, bounds, juce::Justification::centred, true);
        return;
    }
    g.setColour (colours.ink);
    if (lit)
        g.fillRoundedRectangle (bounds, radius);
    else
        g.drawRoundedRectangle (inset, radius, 1.5f * unit);
    // The tint goes over the fill but under the caption, which keeps its full colour. Pressing
    // wins over hovering, so the two tints never add up.
    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.fillRoundedRectangle (bounds, radius);
    }
    else if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (bounds, radius);
    }
    g.setColour (lit ? colours.darkText : colours.ink);
    g.drawText (text, bounds, juce::Justification::centred, true);
}
} // namespace Quillforge
