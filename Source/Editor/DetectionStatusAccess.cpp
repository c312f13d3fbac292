/*
 * Copies the processor's detection mode and results into a plain value; the initialiser's order
 * has to match the fields of DetectionStatusView.
 */
#include "Editor/DetectionStatusAccess.h"

#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
DetectionStatusView readDetectionStatus (const ThudlanternProcessor& p)
{
    const auto& status = p.getDetectionStatus();
    return { p.getDetectionMode(), status.rootFrequency.load(), status.hasRoot.load(), status.detectionConfidence.load(),
             status.detectionMessage };
}
} // namespace Thudlantern
