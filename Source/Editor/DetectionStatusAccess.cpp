#include "Editor/DetectionStatusAccess.h"

#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
DetectionStatusView readDetectionStatus (const ThudlanternProcessor& p)
{
    return { p.detectionMode.load(),       p.rootFrequency.load(),     p.hasRoot.load(),
             p.detectionConfidence.load(), p.detectionFinished.load(), p.detectionMessage };
}

void markDetectionShown (ThudlanternProcessor& p) { p.detectionFinished.store (false); }

void resetDetectionStatus (ThudlanternProcessor& p, bool eraseResults)
{
    p.detectionMessage = {};
    p.detectionFinished.store (false);
    p.detectionConfidence.store (0);
    if (eraseResults)
    {
        p.hasRoot.store (false);
        p.rootFrequency.store (0.0f);
        p.getRootCalibrator().clearSpectrum();
        p.storePosition (DetectionModes::sub, {});
        p.storePosition (DetectionModes::punch, {});
    }
    p.calibratorResetRequest.store (true);
}
} // namespace Thudlantern
