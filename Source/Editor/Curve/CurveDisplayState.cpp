/*
 * Turns one step's readings into a repaint decision and advances the curve model along the way. A
 * step first settles the status line, since the no-sidechain test reads it, then feeds the model,
 * and last compares a key of the still parts with the one stored at the last full repaint. The
 * bass frame and the captured kick persist between steps, so steps that bring no frames still
 * animate.
 */
#include "Editor/Curve/CurveDisplayState.h"

namespace Thudlantern::Curve
{
CurveDisplayState::CurveDisplayState (const DisplayReadings& opening)
{
    shownStatus = statusLine (opening.status);
    shownRootName = opening.rootName;
    lastPunch = opening.detectionMode == 1;
    curves.inactiveAmount = (opening.bypassed || noSidechain()) ? 1.0f : 0.0f;
    curves.noSidechainAmount = noSidechain() ? 1.0f : 0.0f;
    curves.amountsInitialised = true;
}

DisplayDecision CurveDisplayState::update (const DisplayReadings& r)
{
    shownStatus = statusLine (r.status);

    CurveModel::Inputs in;
    in.dtSeconds = r.dtSeconds;
    in.nowMs = r.nowMs;
    in.bypassed = r.bypassed;
    in.noSidechain = noSidechain();
    in.sidechainUsable = r.status.sidechainUsable;
    in.duckAmount = r.duckAmount;
    in.carve = r.carve;
    if (r.bass != nullptr)
    {
        // Held by pointer and reused in later steps without a new reading, so the frame must
        // outlive them.
        bassFrame = r.bass;
        in.kickMagnitudes = r.kickMagnitudes;
        in.kickFrameIsNew = r.kickFrameIsNew && r.kickMagnitudes != nullptr;
        in.referencePeak = r.referencePeak;
        // The captured kick is kept until the root moves or a new capture comes.
        if (r.capture != nullptr && (r.carve.root != capturedKickRoot || (r.captureIsNew && r.capture->valid)))
        {
            capturedKick = *r.capture;
            capturedKickRoot = r.carve.root;
        }
    }
    in.bass = bassFrame;
    in.capturedKickValid = capturedKick.valid;
    curves.update (in);
    // Needs the envelope that update has just advanced.
    curves.advanceDisplayedDepth (in.carve.depth * curves.envelope, r.nowMs);

    DisplayDecision d;
    d.autoDetectEnabled = r.status.sidechainUsable && (r.status.calibratorState == 0 || r.status.autoStarted);
    d.subPunchEnabled = r.status.sidechainUsable;
    d.punchChanged = (r.detectionMode == 1) != lastPunch;
    lastPunch = r.detectionMode == 1;
    d.punchSelected = lastPunch;
    // Returning before the key is stored leaves a change of name or key pending for the next step
    // that may paint.
    if (! r.render)
        return d;

    // The root's name changes with the host's automation as well as with the label's own jog.
    if (r.rootName != shownRootName)
    {
        shownRootName = r.rootName;
        d.repaintRootName = true;
    }
    const PaintKey key { r.carve.root, r.carve.width, r.carve.slope, r.carve.depth, shownStatus, r.hasDetectedRoot, r.detectedRoot };
    if (! (key == lastPainted))
    {
        lastPainted = key;
        d.repaint = DisplayDecision::Repaint::all;
    }
    else if (curves.movedInLastUpdate())
        d.repaint = DisplayDecision::Repaint::plot;
    return d;
}
} // namespace Thudlantern::Curve
