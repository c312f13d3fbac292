/*
 * Picks the one status message by testing conditions in priority order, and finds a font height
 * and tracking at which a text fits its field.
 */
#include "Editor/Curve/StatusLine.h"

namespace Thudlantern::Curve
{
juce::String statusLine (const StatusInputs& in)
{
    const int state = in.calibratorState;
    // An auto-started run skips both calibration messages and shows the ordinary sidechain states
    // instead.
    if (state >= 2 && state <= 4 && ! in.autoStarted)
        return "ROOT RECOGNITION IN PROGRESS";
    if (state == 1 && ! in.autoStarted)
        return in.sidechainUsable ? "LISTENING FOR KICK (" + juce::String (in.secondsLeft) + "s)" : juce::String (kNoSidechainText);
    if (! in.sidechainUsable)
        return kNoSidechainText;
    if (in.sidechainSilent)
        return "NO SIDECHAIN INPUT SIGNAL";
    if (in.detectionMessage.isNotEmpty())
        return in.detectionMessage;
    return "SIDECHAIN INPUT ACTIVE";
}

StatusFit fitStatus (const juce::String& text, float fieldWidth, float s,
                     const std::function<float (const juce::String&, float, float)>& widthOf)
{
    StatusFit fit;
    fit.text = text.replace ("\n", ", ");
    const float size = 18.0f * s;
    for (float tracking : { 0.04f, 0.03f, 0.02f, 0.01f, 0.0f })
        if (widthOf (fit.text, size, tracking) <= fieldWidth)
            return { fit.text, size, tracking };

    // Each step is taken from the full size, so at s = 1 the heights run from 17.775 down to 9. If
    // even that is too wide, the half-size result is returned anyway.
    for (int step = 1; step <= 40; ++step)
    {
        fit.fontHeight = size * (1.0f - 0.0125f * (float) step);
        if (widthOf (fit.text, fit.fontHeight, 0.0f) <= fieldWidth)
            break;
    }
    return fit;
}
} // namespace Thudlantern::Curve
