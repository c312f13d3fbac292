#include "Editor/DetectionStatusAccess.h"

#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
DetectionStatusView readDetectionStatus (const ThudlanternProcessor& p)
{
    const auto& status = p.getDetectionStatus();
    return { status.detectionMode.load(),       status.rootFrequency.load(), status.hasRoot.load(),
             status.detectionConfidence.load(), status.isFinished(),         status.detectionMessage };
}

void markDetectionShown (ThudlanternProcessor& p) { p.getDetectionStatus().takeFinished(); }

void resetDetectionStatus (ThudlanternProcessor& p, bool eraseResults)
{
    p.getPositions().resetStatus (eraseResults);
    p.calibratorResetRequest.store (true);
}
} // namespace Thudlantern
