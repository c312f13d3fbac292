/*
 * Runs the plug-in's own root detection on a kick recording without a host, and turns what came
 * out into JSON. detectRoot builds a processor, restores state and mode, starts a detection, then
 * alternates audio blocks with hand-made timer ticks on a simulated clock. The calibrator's
 * callback passes its result to the processor and ends the loop. Only then are the applied
 * position, the punch position and the saved state read back. outcomeToJson works from that
 * outcome alone.
 */
#include "render/KickDetection.h"

#include "Analysis/Root/NoteMapping.h"
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "Processor/ThudlanternProcessor.h"
#include "Analysis/Root/SimulatedClock.h"

namespace Thudlantern::Render
{
namespace
{
constexpr double kTickMs = 1000.0 / RootCalibrator::kTimerHz;
// After the kick ends, silence keeps the calibrator going until it gives up listening.
constexpr double kGraceSeconds = 5.0;
} // namespace

// Matches the exact lower-case words; other text gives no value, which leaves the caller to report
// it.
std::optional<int> detectionModeFromText (const juce::String& text)
{
    if (text == "sub")
        return DetectionModes::sub;
    if (text == "punch")
        return DetectionModes::punch;
    return std::nullopt;
}

void selectDetectionMode (ThudlanternProcessor& processor, int mode)
{
    // The mode can only be flipped here, so it is flipped just when it differs; an unconditional
    // toggle would leave the requested mode if already set.
    if (processor.getDetectionMode() != mode)
        processor.getPositions().toggleDetectionMode();
}

DetectionOutcome detectRoot (const juce::AudioBuffer<float>& kick, double sampleRate, int blockSize, const juce::MemoryBlock* startState,
                             std::optional<int> detectionMode)
{
    // Declared before the processor that receives its function, so it is destroyed after it.
    SimulatedClock clock;
    // An empty statistics folder: offline detections are not the user's plug-in detections.
    ThudlanternProcessor processor (clock.function(), juce::File());
    auto& calibrator = processor.getRootCalibrator();
    if (startState != nullptr)
        processor.setStateInformation (startState->getData(), (int) startState->getSize());
    // Comes after the state is restored, so an explicit mode wins over the one stored in the
    // state.
    if (detectionMode.has_value())
        selectDetectionMode (processor, *detectionMode);

    DetectionOutcome outcome;
    // Set before the detection starts. Handing the result to the processor is what makes the
    // applied position readable further down; the delivered flag stops both loops.
    calibrator.onResult = [&] (const CalibrationResultForUI& result)
    {
        outcome.delivered = true;
        outcome.result = result;
        processor.getPositions().handleCalibrationResult (result);
    };

    // The main input is a silent mono bus and the kick goes to the second bus, the sidechain. The
    // kick is expected to have one or two channels.
    const int kickChannels = kick.getNumChannels();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.inputBuses.add (kickChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // The layout, rate and block size must be in place and the processor prepared before a
    // detection is requested.
    processor.getPositions().startRequestedDetection();

    juce::AudioBuffer<float> block (1 + kickChannels, blockSize);
    juce::MidiBuffer midi;
    // A one-second kick at 48000 Hz gives 48000 + 240000 samples, so at most 563 blocks of 512.
    const int total = kick.getNumSamples() + (int) (kGraceSeconds * sampleRate);
    double clockMs = 1.0, nextTickMs = kTickMs;

    for (int start = 0; start < total && ! outcome.delivered; start += blockSize)
    {
        block.clear();
        // Kick samples left for this block: with 1000 samples and blocks of 512 the counts are
        // 512, 488, then 0. The rest of the block stays silent.
        const int available = juce::jlimit (0, blockSize, kick.getNumSamples() - start);
        for (int ch = 0; ch < kickChannels && available > 0; ++ch)
            block.copyFrom (1 + ch, 0, kick, ch, start, available);
        processor.processBlock (block, midi);

        // Kept as a double so fractions add up: 512 samples at 48000 Hz add 10.67 ms, and the
        // clock reads 11, then 22.
        clockMs += blockSize * 1000.0 / sampleRate;
        clock.set ((std::uint32_t) clockMs);
        // Catches up on each tick that fell due during the block: a long block may run several, a
        // short one none.
        while (nextTickMs <= clockMs && ! outcome.delivered)
        {
            calibrator.timerCallback();
            if (calibrator.getState() == RootCalibrator::kAnalysing)
            {
                // The worker runs in real time while the clock stands still. Waiting here and
                // ticking once more lets the result be collected at the same simulated moment,
                // however slow the machine is.
                calibrator.waitForWorker (10000);
                calibrator.timerCallback();
            }
            nextTickMs += kTickMs;
        }
    }

    // The loop can end with the worker still busy, so wait again before reading the results.
    calibrator.waitForWorker (10000);
    auto& tree = processor.getParameterTree();
    outcome.message = processor.getDetectionStatus().detectionMessage;
    // Read back from the processor, not from the calibrator's result, so it shows what was really
    // applied.
    outcome.applied.hasPosition = processor.getDetectionStatus().hasRoot.load();
    outcome.applied.rootIndex = (int) tree.getRawParameterValue (ParamIds::root)->load();
    outcome.applied.octIndex = (int) tree.getRawParameterValue (ParamIds::oct)->load();
    outcome.applied.tuneSemitones = tree.getRawParameterValue (ParamIds::tune)->load();
    outcome.frequencyHz = processor.getRootFrequencyHz();
    outcome.punch = processor.getPositions().computePunch();
    if (calibrator.getSnapshots().getHasStrongest())
        outcome.strongestHz = calibrator.getSnapshots().getStrongestFrequency();
    processor.releaseResources();
    // Taken last, so the saved state includes what the result handler changed.
    processor.getStateInformation (outcome.state);
    return outcome;
}

// Every key is always written; a value that does not apply becomes null, so readers need not test
// for missing keys.
juce::var outcomeToJson (const DetectionOutcome& o)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("delivered", o.delivered);
    root->setProperty ("status", o.delivered ? juce::var (o.result.status) : juce::var());
    root->setProperty ("statusText", o.message);
    // Confidence is given for the two found statuses only; another delivered status leaves it
    // null.
    const bool found =
        o.delivered && (o.result.status == CalibrationResultForUI::kRootFound || o.result.status == CalibrationResultForUI::kRootFoundWide);
    root->setProperty ("confidence", found ? juce::var (o.result.confidence) : juce::var());
    // Note, root, octave, tune and frequency depend on the processor holding a position, not on a
    // result having been delivered.
    root->setProperty ("note", o.applied.hasPosition ? juce::var (noteText (o.applied.rootIndex, o.applied.octIndex)) : juce::var());
    root->setProperty ("root", o.applied.hasPosition ? juce::var (rootChoices[o.applied.rootIndex]) : juce::var());
    // The index counts from zero, the written octave from one: index 0 becomes 1.
    root->setProperty ("octave", o.applied.hasPosition ? juce::var (o.applied.octIndex + 1) : juce::var());
    root->setProperty ("tune", o.applied.hasPosition ? juce::var ((double) o.applied.tuneSemitones) : juce::var());
    root->setProperty ("frequency", o.applied.hasPosition ? juce::var ((double) o.frequencyHz) : juce::var());

    juce::var punch;
    if (o.punch.hasPosition)
    {
        auto* p = new juce::DynamicObject();
        p->setProperty ("note", noteText (o.punch.rootIndex, o.punch.octIndex));
        p->setProperty ("tune", (double) o.punch.tuneSemitones);
        p->setProperty ("frequency", (double) o.punch.frequencyHz());
        p->setProperty ("text", o.punch.statusText);
        punch = juce::var (p);
    }
    root->setProperty ("punch", punch);
    root->setProperty ("strongestFrequency", o.strongestHz.has_value() ? juce::var (*o.strongestHz) : juce::var());
    return juce::var (root);
}
} // namespace Thudlantern::Render
