#pragma once

// What the curve display shows and when it must repaint, worked out from plain readings of the
// processor's published records and the analysers' newest frames. No component and no processor:
// tests feed it numbers and read its decisions.

#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/StatusLine.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Thudlantern::Curve
{
// One step's readings.
struct DisplayReadings
{
    double dtSeconds = 1.0 / 60.0;
    std::uint32_t nowMs = 0;
    bool render = true; // this step may paint

    bool bypassed = false;
    StatusInputs status;
    float duckAmount = 0;
    CarveShape carve;
    int detectionMode = 0; // 0 sub, 1 punch
    bool hasDetectedRoot = false;
    float detectedRoot = 0;
    juce::String rootName;

    // The analysers' newest frames, when this display reads them (null: not read this step).
    const BassCoverFrame* bass = nullptr;
    const float* kickMagnitudes = nullptr; // the live kick frame when it carries sound
    bool kickFrameIsNew = false;
    float referencePeak = 0;
    const KickSpectrumFrame* capture = nullptr; // the captured kick's frame
    bool captureIsNew = false;
};

// What the display does with a step.
struct DisplayDecision
{
    enum class Repaint
    {
        none,
        plot, // only the curves moved: the strip under the plot stays as it is
        all
    };
    Repaint repaint = Repaint::none;
    bool repaintRootName = false;
    bool autoDetectEnabled = false, subPunchEnabled = false;
    bool punchSelected = false, punchChanged = false;
};

class CurveDisplayState
{
public:
    // The fades start where the readings are, not from zero.
    explicit CurveDisplayState (const DisplayReadings& opening);

    DisplayDecision update (const DisplayReadings& in);

    // The next step repaints everything (after a new size or scale).
    void forgetPainted() { lastPainted = {}; }
    // A paint showed the model; a flash it latched has been seen.
    void painted() { curves.flashLatch = false; }

    const CurveModel& model() const noexcept { return curves; }
    const juce::String& status() const noexcept { return shownStatus; }
    bool noSidechain() const { return shownStatus == kNoSidechainText; }

private:
    CurveModel curves;
    const BassCoverFrame* bassFrame = nullptr;
    KickSpectrumFrame capturedKick {};
    double capturedKickRoot = -1.0;
    bool lastPunch = false;
    juce::String shownStatus, shownRootName;

    // What a painted frame showed besides the moving curves; an unchanged key and curves that did
    // not move mean the next frame would look the same and is not painted.
    struct PaintKey
    {
        double root = -1;
        float width = 0, slope = 0, depth = 0;
        juce::String status;
        bool hasRoot = false;
        float detectedRoot = 0;
        bool operator== (const PaintKey& o) const
        {
            return root == o.root && width == o.width && slope == o.slope && depth == o.depth && status == o.status &&
                   hasRoot == o.hasRoot && detectedRoot == o.detectedRoot;
        }
    } lastPainted;
};
} // namespace Thudlantern::Curve
