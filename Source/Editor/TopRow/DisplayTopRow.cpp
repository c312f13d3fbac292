/*
 * Clicks act on the processor alone; the buttons take up the result when mirrorButtons next
 * compares them with it. Each step from paced runs update, which feeds the meters' taken peaks to
 * the bars, moves the dimming and, on steps that may render, asks for repaints of the areas whose
 * picture changed. The paint code draws from those stored values and from positions that resized
 * worked out, so a new size or scale has to go through resized before it shows.
 */
#include "Editor/TopRow/DisplayTopRow.h"

#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/Tint.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"

namespace Thudlantern
{
DisplayTopRow::DisplayTopRow (ThudlanternProcessor& p, VBlankDispatcher* b, FramePacer* fp, MillisecondClock c)
    : processor (p), paced (*this, b, fp, std::move (c), [this] (double dt, bool render) { update (dt, render); })
{
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.onClick = [this] { processor.redo(); };
    abButton.onClick = [this] { processor.switchSlot(); };
    copyButton.onClick = [this] { processor.copySlotToOther(); };
    deltaButton.onClick = [this] { processor.toggleDelta(); };
    bypassButton.onClick = [this] { processor.toggleBypass(); };
    // The casts give the list one element type, since the A/B button is of another class than the
    // rest. Buffered buttons are redrawn from an image when a neighbouring area repaints, so a
    // changed look shows only after the button's own repaint().
    for (juce::Button* button : { (juce::Button*) &undoButton, (juce::Button*) &redoButton, (juce::Button*) &abButton,
                                  (juce::Button*) &copyButton, (juce::Button*) &deltaButton, (juce::Button*) &bypassButton })
    {
        button->setBufferedToImage (true);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    mirrorButtons();
    shownHeadroom = TopRow::formatHeadroom (std::nullopt);
}

DisplayTopRow::~DisplayTopRow() = default;

void DisplayTopRow::setScale (float s)
{
    scale = s;
    for (auto* b : { &undoButton, &redoButton, &copyButton, &deltaButton, &bypassButton })
        b->unit = s;
    abButton.unit = s;
    // Called directly because a new scale can come with unchanged bounds, for which JUCE would not
    // call it.
    resized();
}

bool DisplayTopRow::bypassed() const { return processor.getParameterTree().getRawParameterValue (ParamIds::bypass)->load() > 0.5f; }

bool DisplayTopRow::sidechainUsable() const
{
    const auto& m = processor.getMeters();
    return m.sidechainChannelCount.load() >= 1 && ! m.sidechainIsCopy.load();
}

void DisplayTopRow::update (double dt, bool render)
{
    // After a stall the animation moves on by at most 100 ms, and a negative time counts as none.
    dt = juce::jlimit (0.0, 0.1, dt);
    const auto& m = processor.getMeters();
    const auto now = paced.now();
    // The peaks are taken on every step, also those that may not render, so the bars keep moving
    // between drawn frames.
    bars.update (dt, now, m.takeSidechainPeak(), m.takeCarveBandPeak(), sidechainUsable());

    const float dimTarget = (bypassed() || ! sidechainUsable()) ? 1.0f : 0.0f;
    // The first step jumps to its target, so a row opened while bypassed starts dimmed instead of
    // fading.
    if (! dimInitialised)
    {
        dim = dimTarget;
        dimInitialised = true;
    }
    dim = Curve::approach (dim, dimTarget, dt, 120.0);
    // Landing exactly on the target lets the comparison with dimPainted below come out equal; a
    // remaining sliver of movement would keep asking for repaints and the display would not count
    // as quiet.
    if (std::abs (dim - dimTarget) < 0.002f)
        dim = dimTarget;

    if (render)
    {
        // Levels are compared with what was last painted, not with the previous step, so slow
        // drift adds up: three steps of 0.004 dB make 0.012 and repaint. dimPainted starts at -1,
        // outside both targets, which gets the first picture drawn.
        if (dim != dimPainted || std::abs (bars.kickShown - kickPainted) > 0.01f || std::abs (bars.bassShown - bassPainted) > 0.01f)
        {
            kickPainted = bars.kickShown;
            bassPainted = bars.bassShown;
            dimPainted = dim;
            paced.repaint (barsArea());
        }
        TopRow::HeadroomInputs in;
        in.bypassed = bypassed();
        in.sidechainChannelCount = m.sidechainChannelCount.load();
        in.sidechainIsCopy = m.sidechainIsCopy.load();
        in.sidechainSilent = m.sidechainSilent.load();
        in.hostIsPlaying = m.hostIsPlaying.load();
        in.lastProcessMs = m.lastProcessMs.load();
        in.nowMs = now;
        in.headroomDb = m.headroomDb.load();
        // The formatted texts are compared rather than the levels, so a move from 2.41 to 2.43 dB,
        // both "+2.4", costs no repaint.
        const auto text = TopRow::formatHeadroom (TopRow::headroomValue (in));
        if (text != shownHeadroom)
        {
            shownHeadroom = text;
            paced.repaint (headroomArea());
        }
    }
    mirrorButtons();
}

juce::Rectangle<int> DisplayTopRow::barsArea() const
{
    return geometry.kickBar.getUnion (geometry.bassBar).expanded (1.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> DisplayTopRow::headroomArea() const { return geometry.headroomBlock.getSmallestIntegerContainer(); }

// Each state is compared before it is set, since this runs on every step. These repaints go to the
// buttons directly and not through paced, so they do not reset its quiet count.
void DisplayTopRow::mirrorButtons()
{
    const auto& history = processor.getHistory();
    if (undoButton.isEnabled() != history.canUndo())
        undoButton.setEnabled (history.canUndo());
    if (redoButton.isEnabled() != history.canRedo())
        redoButton.setEnabled (history.canRedo());
    if (abButton.showingA != processor.isSlotAActive())
    {
        abButton.showingA = processor.isSlotAActive();
        abButton.repaint();
    }
    const bool isBypassed = bypassed();
    const bool isDelta = processor.getParameterTree().getRawParameterValue (ParamIds::delta)->load() > 0.5f;
    if (bypassButton.lit != isBypassed)
    {
        bypassButton.lit = isBypassed;
        bypassButton.repaint();
    }
    if (deltaButton.lit != isDelta)
    {
        deltaButton.lit = isDelta;
        deltaButton.repaint();
    }
    if (deltaButton.isEnabled() == isBypassed)
        deltaButton.setEnabled (! isBypassed);
}

void DisplayTopRow::resized()
{
    const float s = scale;
    const float W = (float) getWidth(), H = (float) getHeight();
    geometry = Layout::topRowGeometry (W, H, s);
    // Needs the new geometry, whose text sizes it reads.
    placeHeadroom();
    const float x0 = geometry.buttonArea.getX(), w = geometry.buttonArea.getWidth();
    juce::Button* buttons[] = { &undoButton, &redoButton, &abButton, &copyButton, &deltaButton, &bypassButton };
    for (int i = 0; i < 6; ++i)
    {
        // A button's right edge and the next one's left come from the same rounded formula, so no
        // gap or overlap appears: 200 pixels from 0 split at 33 and 67, giving widths 33, 34 and
        // 33.
        const int x = juce::roundToInt (x0 + (float) i * w / 6.0f);
        const int right = juce::roundToInt (x0 + (float) (i + 1) * w / 6.0f);
        buttons[i]->setBounds (x, 0, right - x, juce::roundToInt (H));
        // The whole group's rectangle in this button's own coordinates: for a button at 33 in a
        // group starting at 0, its left edge is -33.
        Quillforge::SegmentShape shape { { x0 - (float) x, 0.0f, w, H }, i < 5, true };
        // The else branch stands for abButton alone; another button that is no pill would need its
        // own branch.
        if (auto* pill = dynamic_cast<Quillforge::PillButton*> (buttons[i]))
        {
            pill->segment = shape;
            pill->segmentMode = true;
        }
        else
            abButton.segment = shape;
        // The segment can change while the bounds stay the same, so the buffered image is renewed
        // here.
        buttons[i]->repaint();
    }
}

void DisplayTopRow::placeHeadroom()
{
    // Headroom: value and unit on one baseline, the label under them.
    const float s = scale, H = (float) getHeight();
    auto& h = headroomPlaces;
    h.valueFont = Quillforge::boldTextFont (geometry.valueSize);
    h.unitFont = Quillforge::boldTextFont (geometry.unitSize);
    h.labelFont = Quillforge::boldTextFont (geometry.labelSize);
    h.labelFont.setExtraKerningFactor (0.04f);
    h.unitWidth = h.unitFont.getStringWidthFloat ("dB");
    const float capital = Layout::glyphHeight (h.labelFont, "H");
    // The height of value, gap and label together, centred in the row. With H = 50, scale 1 and
    // capitals of 8 it is 41.5, so the block starts at 4.25, the value's baseline is 36.25 and the
    // label's 45.75, rounded to 46 unless the ink limit is lower.
    const float U = 0.64f * H + 1.5f * s + capital;
    h.valueBaseline = H / 2.0f - U / 2.0f + 0.64f * H;
    // The label sits on the row's bottom edge; its round letters dip below the baseline, and a
    // baseline rounded down keeps their last pixel row inside the row at every scale.
    juce::GlyphArrangement labelGlyphs;
    labelGlyphs.addLineOfText (h.labelFont, "HEADROOM", 0.0f, 0.0f);
    juce::Path labelInk;
    labelGlyphs.createPath (labelInk);
    h.labelBaseline =
        std::min (juce::roundToInt (H / 2.0f - U / 2.0f + U), (int) std::floor (H - std::max (0.0f, labelInk.getBounds().getBottom())));
}

void DisplayTopRow::paint (juce::Graphics& g)
{
    const float s = scale;
    // The gradient spans the full bar and not the filled length, so a pixel keeps its colour while
    // the level moves past it.
    const auto drawBar = [&] (juce::Rectangle<float> bar, float db, juce::Colour colour, bool gradient)
    {
        const float length = TopRow::barLength (db, bar.getWidth());
        if (length <= 0.25f)
            return;
        const auto c = Curve::tint (colour, dim);
        if (gradient)
            g.setGradientFill (juce::ColourGradient (c.withAlpha (0.3f), bar.getX(), 0, c.withAlpha (0.78f), bar.getRight(), 0, false));
        else
            g.setColour (c.withAlpha (0.7f));
        g.fillRoundedRectangle (bar.withWidth (length), 2.5f * s);
    };
    drawBar (geometry.kickBar, bars.kickShown, juce::Colour (0xffd98c5f), true);
    drawBar (geometry.bassBar, bars.bassShown, juce::Colour (0xff24448a), false);

    // A frame that moves the bars repaints only them: the texts are laid out only when uncovered.
    const juce::Rectangle<float> labels (0, 0, geometry.labelColumnWidth, (float) getHeight());
    if (g.clipRegionIntersects (labels.getSmallestIntegerContainer()))
    {
        g.setColour (juce::Colour (0xffaa9b87));
        g.setFont (Quillforge::boldTextFont (16.0f * s));
        g.drawText ("kick", labels.withY (geometry.kickBar.getY()).withHeight (geometry.kickBar.getHeight()),
                    juce::Justification::centredLeft, false);
        g.drawText ("bass", labels.withY (geometry.bassBar.getY()).withHeight (geometry.bassBar.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    const auto& h = headroomPlaces;
    const auto block = geometry.headroomBlock;
    // Leaves the whole method, so anything drawn outside the headroom block belongs above this
    // line.
    if (! g.clipRegionIntersects (block.getSmallestIntegerContainer()))
        return;
    // Measured at each paint because the value's text changes between resizes, unlike the unit's.
    // Widths of 40 and 21 at scale 1 total 64 with the gap; around a centre of 100 the value
    // starts at 68 and "dB" at 111.
    const float valueW = h.valueFont.getStringWidthFloat (shownHeadroom);
    float x = block.getCentreX() - (valueW + 3.0f * s + h.unitWidth) / 2.0f;
    // A frame whose headroom text changed repaints only this block: nothing above set its ink.
    g.setColour (juce::Colour (0xffaa9b87));
    g.setFont (h.valueFont);
    g.drawSingleLineText (shownHeadroom, juce::roundToInt (x), juce::roundToInt (h.valueBaseline));
    g.setFont (h.unitFont);
    g.drawSingleLineText ("dB", juce::roundToInt (x + valueW + 3.0f * s), juce::roundToInt (h.valueBaseline));
    g.setColour (juce::Colour (0xff7d756c));
    g.setFont (h.labelFont);
    g.drawSingleLineText ("HEADROOM", juce::roundToInt (block.getCentreX()), h.labelBaseline, juce::Justification::horizontallyCentred);
}
} // namespace Thudlantern
