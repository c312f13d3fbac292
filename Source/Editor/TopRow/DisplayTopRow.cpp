/*
 * Shows two level bars, a headroom readout and six buttons, all kept current by polling the
 * processor. Vertical blanks call frame() and a 30 Hz timer calls watchdog(); both lead to
 * update(), which takes the peaks, moves the bars and the dimming, and repaints the areas whose
 * picture changed. resized() fills the geometry that paint() and those repaints read. Clicks go
 * straight to the processor, and the buttons' look follows through mirrorButtons() on a later
 * update.
 */
#include "Editor/TopRow/DisplayTopRow.h"

#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/Tint.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Fonts/CoreFontCache.h"

namespace Thudlantern
{
DisplayTopRow::DisplayTopRow (ThudlanternProcessor& p, VBlankDispatcher* b, FramePacer* fp, MillisecondClock c)
    : processor (p), blanks (b), pacer (fp), clock (std::move (c))
{
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.onClick = [this] { processor.redo(); };
    abButton.onClick = [this] { processor.switchSlot(); };
    copyButton.onClick = [this] { processor.copySlotToOther(); };
    deltaButton.onClick = [this] { processor.toggleDelta(); };
    bypassButton.onClick = [this] { processor.toggleBypass(); };
    for (juce::Button* button : { (juce::Button*) &undoButton, (juce::Button*) &redoButton, (juce::Button*) &abButton,
                                  (juce::Button*) &copyButton, (juce::Button*) &deltaButton, (juce::Button*) &bypassButton })
    {
        // Each button keeps a cached picture, so bar repaints need not draw it again; a plain
        // field that changes its look therefore needs a repaint() of its own.
        button->setBufferedToImage (true);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    mirrorButtons();
    shownHeadroom = TopRow::formatHeadroom (std::nullopt);
    // The listener captures this, so the destructor has to remove it, and the dispatcher has to
    // outlive the row.
    if (blanks != nullptr)
        blankHandle = blanks->add ([this] (double t) { frame (t); });
    startTimerHz (30);
}

DisplayTopRow::~DisplayTopRow()
{
    stopTimer();
    if (blanks != nullptr)
        blanks->remove (blankHandle);
}

void DisplayTopRow::setScale (float s)
{
    scale = s;
    for (auto* b : { &undoButton, &redoButton, &copyButton, &deltaButton, &bypassButton })
        b->unit = s;
    abButton.unit = s;
    // Called by hand because a new scale need not change the bounds, and without a size change
    // JUCE would not lay out again.
    resized();
}

bool DisplayTopRow::bypassed() const { return processor.getParameterTree().getRawParameterValue (ParamIds::bypass)->load() > 0.5f; }

bool DisplayTopRow::sidechainUsable() const
{
    const auto& m = processor.getMeters();
    return m.sidechainChannelCount.load() >= 1 && ! m.sidechainIsCopy.load();
}

void DisplayTopRow::frame (double t)
{
    // The motion advances on every blank by its own dt; the pacer's answer decides just whether
    // that step may repaint.
    const auto step = timing.blank (t, pacer, clock());
    update (step.dt, step.render);
}

void DisplayTopRow::watchdog()
{
    double dt = 0;
    if (timing.watchdog (clock(), dt))
        update (dt, true);
}

void DisplayTopRow::update (double dt, bool render)
{
    // A stall of 0.5 s counts as 0.1 s and a timestamp that runs backwards counts as 0.
    dt = juce::jlimit (0.0, 0.1, dt);
    const auto& m = processor.getMeters();
    const auto now = clock();
    // The holds are taken on undrawn blanks too, so a peak has already reached the bar targets
    // when the next drawn frame comes.
    bars.update (dt, now, m.takeSidechainPeak(), m.takeCarveBandPeak(), sidechainUsable());

    const float dimTarget = (bypassed() || ! sidechainUsable()) ? 1.0f : 0.0f;
    // The first update starts at the target, so a row opened in bypass is dimmed at once instead
    // of fading into it.
    if (! dimInitialised)
    {
        dim = dimTarget;
        dimInitialised = true;
    }
    dim = Curve::approach (dim, dimTarget, dt, 120.0);
    // Snapping the last 0.002 lets dim land exactly on its target, so the exact comparison with
    // dimPainted below stops asking for repaints.
    if (std::abs (dim - dimTarget) < 0.002f)
        dim = dimTarget;

    if (render)
    {
        // Compared with the last painted values, not the last step's, so slow drift adds up until
        // it passes 0.01 dB and is drawn. dimPainted starts at -1, outside the range of dim, which
        // forces the first paint.
        if (dim != dimPainted || std::abs (bars.kickShown - kickPainted) > 0.01f || std::abs (bars.bassShown - bassPainted) > 0.01f)
        {
            kickPainted = bars.kickShown;
            bassPainted = bars.bassShown;
            dimPainted = dim;
            repaint (geometry.kickBar.getUnion (geometry.bassBar).expanded (1.0f).getSmallestIntegerContainer());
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
        // The text is compared, not the value, so noise below a tenth costs no repaint: 2.41 and
        // 2.44 both read "+2.4".
        const auto text = TopRow::formatHeadroom (TopRow::headroomValue (in));
        if (text != shownHeadroom)
        {
            shownHeadroom = text;
            repaint (geometry.headroomBlock.getSmallestIntegerContainer());
        }
    }
    mirrorButtons();
}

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
    // The two states should be opposites, so equality means the button is out of step: delta is
    // disabled during bypass.
    if (deltaButton.isEnabled() == isBypassed)
        deltaButton.setEnabled (! isBypassed);
}

void DisplayTopRow::resized()
{
    const float s = scale;
    const float W = (float) getWidth(), H = (float) getHeight();
    geometry = Layout::topRowGeometry (W, H, s);
    const float x0 = geometry.buttonArea.getX(), w = geometry.buttonArea.getWidth();
    juce::Button* buttons[] = { &undoButton, &redoButton, &abButton, &copyButton, &deltaButton, &bypassButton };
    for (int i = 0; i < 6; ++i)
    {
        // Both edges are rounded from the exact position, so neighbours share an edge and no gap
        // builds up. With x0 = 0 and w = 100 the edges fall at 0, 17, 33, 50, 67, 83 and 100,
        // making segments 17 or 16 pixels wide.
        const int x = juce::roundToInt (x0 + (float) i * w / 6.0f);
        const int right = juce::roundToInt (x0 + (float) (i + 1) * w / 6.0f);
        buttons[i]->setBounds (x, 0, right - x, juce::roundToInt (H));
        // The rectangle is the whole six-button strip in this button's own coordinates, hence the
        // shift by -x: a button at x = 17 in a strip from 0 sees it start at -17.
        Quillforge::SegmentShape shape { { x0 - (float) x, 0.0f, w, H }, i < 5, true };
        if (auto* pill = dynamic_cast<Quillforge::PillButton*> (buttons[i]))
        {
            pill->segment = shape;
            pill->segmentMode = true;
        }
        else
            abButton.segment = shape;
        // Needed when the scale changed but this button's bounds did not.
        buttons[i]->repaint();
    }
}

void DisplayTopRow::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto drawBar = [&] (juce::Rectangle<float> bar, float db, juce::Colour colour, bool gradient)
    {
        const float length = TopRow::barLength (db, bar.getWidth());
        if (length <= 0.25f)
            return;
        const auto c = Curve::tint (colour, dim);
        // The gradient spans the full bar, not the filled length, so a given level keeps its
        // colour while the bar grows and shrinks.
        if (gradient)
            g.setGradientFill (juce::ColourGradient (c.withAlpha (0.3f), bar.getX(), 0, c.withAlpha (0.78f), bar.getRight(), 0, false));
        else
            g.setColour (c.withAlpha (0.7f));
        g.fillRoundedRectangle (bar.withWidth (length), 2.5f * s);
    };
    drawBar (geometry.kickBar, bars.kickShown, juce::Colour (0xffd98c5f), true);
    drawBar (geometry.bassBar, bars.bassShown, juce::Colour (0xff24448a), false);

    const auto ink = juce::Colour (0xffaa9b87);
    g.setColour (ink);
    g.setFont (Quillforge::boldTextFont (16.0f * s));
    g.drawText ("kick", juce::Rectangle<float> (0, geometry.kickBar.getY(), geometry.labelColumnWidth, geometry.kickBar.getHeight()),
                juce::Justification::centredLeft, false);
    g.drawText ("bass", juce::Rectangle<float> (0, geometry.bassBar.getY(), geometry.labelColumnWidth, geometry.bassBar.getHeight()),
                juce::Justification::centredLeft, false);

    // Headroom: value and unit on one baseline, the label under them.
    const float H = (float) getHeight();
    const auto valueFont = Quillforge::boldTextFont (geometry.valueSize);
    const auto unitFont = Quillforge::boldTextFont (geometry.unitSize);
    auto labelFont = Quillforge::boldTextFont (geometry.labelSize);
    labelFont.setExtraKerningFactor (0.04f);
    const float capital = Layout::glyphHeight (labelFont, "H");
    // U is the height of value, gap and label stacked, and the stack is centred on the row. With H
    // = 50, s = 1 and capital = 8, U is 41.5, the top lies at 4.25, the value's baseline at 36.25
    // and the label's at 45.75 before rounding.
    const float U = 0.64f * H + 1.5f * s + capital;
    const float valueBaseline = H / 2.0f - U / 2.0f + 0.64f * H;
    // The label sits on the row's bottom edge; its round letters dip below the baseline, and a
    // baseline rounded down keeps their last pixel row inside the row at every scale.
    juce::GlyphArrangement labelGlyphs;
    labelGlyphs.addLineOfText (labelFont, "HEADROOM", 0.0f, 0.0f);
    juce::Path labelInk;
    labelGlyphs.createPath (labelInk);
    const int labelBaseline =
        std::min (juce::roundToInt (H / 2.0f - U / 2.0f + U), (int) std::floor (H - std::max (0.0f, labelInk.getBounds().getBottom())));
    const float valueW = valueFont.getStringWidthFloat (shownHeadroom), unitW = unitFont.getStringWidthFloat ("dB");
    const auto block = geometry.headroomBlock;
    // Value, gap and unit are centred as one group, so the start moves whenever the value's width
    // changes.
    float x = block.getCentreX() - (valueW + 3.0f * s + unitW) / 2.0f;
    g.setFont (valueFont);
    g.drawSingleLineText (shownHeadroom, juce::roundToInt (x), juce::roundToInt (valueBaseline));
    g.setFont (unitFont);
    g.drawSingleLineText ("dB", juce::roundToInt (x + valueW + 3.0f * s), juce::roundToInt (valueBaseline));
    g.setColour (juce::Colour (0xff7d756c));
    g.setFont (labelFont);
    g.drawSingleLineText ("HEADROOM", juce::roundToInt (block.getCentreX()), labelBaseline, juce::Justification::horizontallyCentred);
}
} // namespace Thudlantern
