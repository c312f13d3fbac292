/*
 * Draws an icon above a caption and animates the change to on. Painting notices the change by
 * comparing the toggle state with the one painted last, so no click handler is involved. It then
 * starts a 60 Hz timer whose ticks advance an eased angle and ask for the next paint. When the
 * time is up the timer stops, and the still icon for the current state returns.
 */
#include "Quillforge/Kit/Buttons/CubeToggle.h"

#include "Quillforge/Kit/Buttons/CubeGlyph.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "QuillforgeData.h"

namespace Quillforge
{
CubeToggle::CubeToggle (const juce::String& text, float heightFraction, float widthFraction)
    : juce::ToggleButton (text), caption (text), iconHeightFraction (heightFraction), iconWidthFraction (widthFraction)
{
    offIcon = juce::Drawable::createFromImageData (QuillforgeData::toggle_cube_off_svg, (size_t) QuillforgeData::toggle_cube_off_svgSize);
    onIcon = juce::Drawable::createFromImageData (QuillforgeData::toggle_cube_on_svg, (size_t) QuillforgeData::toggle_cube_on_svgSize);
    // The blades are joined into one path so that a single transform turns them together.
    for (auto* blade : CubeGlyph::bladePaths)
        glyph.addPath (juce::Drawable::parseSVGPath (blade));
}

CubeToggle::~CubeToggle() { stopTimer(); }

juce::Rectangle<float> CubeToggle::iconBox() const
{
    // With a size of 100 by 120 and fractions of 0.75 (height) and 0.8 (width), the band is 90
    // high and the icon 80 by 72, placed at 10, 9.
    const float w = (float) getWidth(), h = (float) getHeight();
    const float band = std::min (h, iconHeightFraction * h);
    const float iconW = iconWidthFraction * w, iconH = iconWidthFraction * band;
    return { (w - iconW) / 2.0f, (band - iconH) / 2.0f, iconW, iconH };
}

void CubeToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // lastState starts false, so a button that is already on at its first paint spins too.
    if (on && ! lastState && ! spinning && spinOnSwitchOn)
    {
        spinning = true;
        spinElapsedMs = 0.0;
        startTimerHz (60);
    }
    else if (! on && spinning)
    {
        spinning = false;
        stopTimer();
        repaint();
    }
    lastState = on;

    const auto box = iconBox();
    if (spinning)
    {
        if (offIcon != nullptr)
            offIcon->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
        // The swirl lives in the icon's own coordinates, so it turns exactly where the on icon
        // shows it.
        const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit ({ 0.0f, 0.0f, CubeGlyph::iconWidth, CubeGlyph::iconHeight }, box);
        g.setColour (gold);
        g.fillPath (glyph, fit.rotated (spinAngle, box.getCentreX(), box.getCentreY()));
    }
    else if (auto* icon = (on && showOnIcon) ? onIcon.get() : offIcon.get())
        icon->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);

    const float w = (float) getWidth(), h = (float) getHeight();
    const float boxH = std::min (h, (1.0f - iconHeightFraction) * h);
    const juce::Rectangle<float> captionBox (0.0f, h - boxH, w, boxH);
    auto font = mediumTextFont (std::max (0.62f * boxH, 9.0f) + 2.0f);
    // A caption that is too wide shrinks in proportion with 2 percent to spare: 100 wide in a
    // width of 80 scales the height by 0.784.
    const float captionWidth = font.getStringWidthFloat (caption);
    if (captionWidth > w)
        font.setHeight (font.getHeight() * (w / captionWidth) * 0.98f);
    g.setColour (ink);
    g.setFont (font);
    g.drawText (caption, captionBox, juce::Justification::centred, false);
}

void CubeToggle::timerCallback()
{
    spinElapsedMs += tickMs;
    const double c = juce::jlimit (0.0, 1.0, spinElapsedMs / spinMs);
    // Cubic ease-out: at half the time, 1 - 0.5 cubed = 0.875 of the two turns is done, so the
    // swirl slows towards its end.
    const double eased = 1.0 - std::pow (1.0 - c, 3.0);
    spinAngle = (float) (eased * 2.0 * juce::MathConstants<double>::twoPi);
    if (c >= 1.0)
    {
        spinning = false;
        stopTimer();
    }
    repaint();
}
} // namespace Quillforge
