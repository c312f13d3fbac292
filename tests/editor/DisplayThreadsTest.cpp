#include "Editor/Curve/CurveDisplay.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/SimulatedClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Thudlantern
{
namespace
{
// The displays read everything the audio thread and the analysers publish while those run on
// their own threads. Meant for the thread-sanitizer build as much as for this one: it checks
// that every hand-off is an atomic or a triple buffer, not only that the frames come out right.
TEST (DisplayThreads, DisplaysRunBesideTheAudioAndAnalyserThreads)
{
    Testing::SimulatedClock clock;
    ThudlanternProcessor processor (clock.function(), juce::File());
    processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    VBlankDispatcher blanks ([] { return 0.0; });
    FramePacer pacer;
    DisplayTopRow row (processor, &blanks, &pacer);
    CurveDisplay curve (processor, &blanks, &pacer);
    curve.setBounds (0, 0, 695, 390);
    row.setBounds (0, 0, 735, 38);

    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (4, 256);
            juce::MidiBuffer midi;
            for (int n = 0; running.load(); ++n)
            {
                for (int i = 0; i < 256; ++i)
                {
                    const float t = (float) (n * 256 + i) / 48000.0f;
                    const float kick = std::fmod (t, 0.5f) < 0.1f ? std::sin (6.2831853f * 55.0f * t) : 0.0f;
                    block.setSample (0, i, 0.3f * std::sin (6.2831853f * 70.0f * t));
                    block.setSample (1, i, 0.3f * std::sin (6.2831853f * 70.0f * t));
                    block.setSample (2, i, kick);
                    block.setSample (3, i, kick);
                }
                processor.processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // A detection gives the kick its reference level; until then its spectrum is not drawn.
    processor.getPositions().startRequestedDetection();
    juce::Image canvas (juce::Image::ARGB, 735, 390, true);
    bool sawKick = false;
    for (int frame = 0; frame < 300 && ! sawKick; ++frame)
    {
        clock.advance (17);
        processor.getRootCalibrator().timerCallback();
        blanks.blankAt (frame / 60.0);
        juce::Graphics g (canvas);
        curve.paintEntireComponent (g, true);
        row.paintEntireComponent (g, true);
        sawKick = curve.model().kickVisible && curve.model().bassVisible;
        std::this_thread::sleep_for (std::chrono::milliseconds (8));
    }
    running.store (false);
    audio.join();
    EXPECT_TRUE (sawKick);
    processor.releaseResources();
}
} // namespace
} // namespace Thudlantern
