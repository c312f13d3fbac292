#pragma once

// The curve display's moving state, advanced once per frame from what the analysers published.
// Plain numbers and arrays, no component: tests feed it synthetic frames and read the arrays.

#include "Analysis/Snapshot/KickSpectrumFrame.h"
#include "Analysis/Spectrum/BassCoverFrame.h"
#include "Analysis/Spectrum/DisplayAxis.h"
#include "Editor/Curve/CurveGeometry.h"

#include <array>
#include <cstdint>

namespace Thudlantern::Curve
{
using DisplayArray = std::array<float, kDisplayPoints>;

// a ← a + (1 − e^(−dt/τ)) × (target − a): the one-pole step every animation here uses.
float approach (float value, float target, double dtSeconds, double tauMs);

// Attack coefficient for the curves (25 ms) and the per-bin release coefficients, whose time
// swings between 292.5 and 607.5 ms once per octave so the falling curves never move as one slab.
float attackCoefficient (double dtSeconds);
void releaseCoefficients (double dtSeconds, DisplayArray& out);

// Smooths values toward targets (attack when rising, per-bin release when falling); returns the
// largest value afterwards and raises `movement` to the largest change of a value.
float smoothToward (DisplayArray& values, const float* targets, float attack, const DisplayArray& release, float& movement);

// The kick's live spectrum as drawn: tilt-weighted and normalised to the reference peak P, which
// lands at 0.85 of the plot; the plot spans 40 dB.
float kickTarget (int bin, float magnitude, float referencePeak);

// Blur radius, in bins, of an eighth-octave Gaussian made of three box passes.
int coverageBlurRadius();
// Three centred moving averages whose window shrinks at the ends; r = 0 copies.
void boxBlur3 (DisplayArray& values, DisplayArray& scratch, int radius);

// The carve's weight at every display point. It is kept until the root, width or slope change,
// so frames that only move the spectra do not evaluate the shape 2048 times over.
class CarveWeights
{
public:
    const std::array<double, kDisplayPoints>& of (const CarveShape& carve) const;

private:
    // Kept between calls: the shape is the same until the carve changes.
    mutable std::array<double, kDisplayPoints> weights {};
    mutable double root = -1.0;
    mutable float width = -1.0f, slope = -1.0f;
};

class CurveModel
{
public:
    CurveModel();

    struct Inputs
    {
        double dtSeconds = 1.0 / 60.0;
        std::uint32_t nowMs = 0;
        bool bypassed = false;
        bool noSidechain = false; // the status line reads "NO SIDECHAIN SELECTED"
        bool sidechainUsable = false;
        float duckAmount = 0.0f;
        const BassCoverFrame* bass = nullptr;  // the newest bass frame (repeated when nothing new)
        const float* kickMagnitudes = nullptr; // the newest live kick frame when present, else null
        bool kickFrameIsNew = false;
        float referencePeak = 0.0f;
        bool capturedKickValid = false;
        CarveShape carve; // root, width, slope and depth as set
    };

    // One update.
    void update (const Inputs& in);

    // Whether the last update moved anything by more than a hundredth of a pixel on a tall plot:
    // when nothing moved, the frame needs no repaint.
    bool movedInLastUpdate() const noexcept { return moved; }

    // Displayed depth for the carved bass: rises at once, falls with 120 ms.
    void advanceDisplayedDepth (float target, std::uint32_t nowMs);

    // Per-bin masking of carved bass and kick, and the sum's level under its peak.
    void computeMasking (const BassCoverFrame& bass, const CarveShape& carve, double carveDepthDb);

    float inactiveAmount = 0, noSidechainAmount = 0;
    bool amountsInitialised = false;
    float envelope = 0;
    float heldEnvelope = 0;
    std::uint32_t holdUntilMs = 0;
    bool flash = false, flashLatch = false;

    DisplayArray bassCurve {}, kickCurve {}, coverage {};
    DisplayArray masking {}, relativeLevel {};
    DisplayArray kickMaxCurrent {}, kickMaxPrevious {};
    double windowTime = 0;
    bool bassVisible = false, kickVisible = false, overlapVisible = false;

    CarveWeights carveWeights;

    float displayedDepth = 0;
    std::uint32_t displayedDepthMs = 0;
    bool hasDisplayedDepth = false;

private:
    bool moved = true;
    double releaseDt = -1.0;
    DisplayArray release {}, targets {}, coverageTarget {}, blurScratch {};
};
} // namespace Thudlantern::Curve
