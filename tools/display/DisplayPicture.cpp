#include "DisplayPicture.h"

#include "Editor/Curve/CurveDisplay.h"
#include "Editor/Layout/DesignLayout.h"
#include "Editor/ThudlanternEditor.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ThudlanternProcessor.h"
#include "ThudlanternData.h"
#include "render/AudioFiles.h"
#include "render/KickDetection.h"
#include "Analysis/Root/SimulatedClock.h"

#include <thread>

namespace Thudlantern::Display
{
namespace
{
constexpr int kBlockSize = 256;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kEditorTickSeconds = 1.0 / 20.0;
// Offline the audio runs far ahead of the analyser threads; before each frame the tool waits
// (bounded) for both analysers to publish something new, as they would have in real time, so a
// busy machine gives the same picture as an idle one.
constexpr int kAnalyserWaitMs = 40;

template <typename Ready> void waitBriefly (Ready&& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (kAnalyserWaitMs);
    while (! ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::microseconds (500));
}

juce::AudioChannelSet channelsFor (int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); }

juce::String applySettings (ThudlanternProcessor& processor, const juce::StringPairArray& settings)
{
    for (const auto& id : settings.getAllKeys())
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter: " + id;
        parameter->setValueNotifyingHost (parameter->getValueForText (settings[id]));
    }
    return {};
}

// The files through a real processor offline, with `frame` called once per 1/60 s of audio and
// `tick` once per 1/20 s (the editor's own timer). False, with `error` set, when an input fails.
struct OfflineRun
{
    Render::LoadedAudio bass, kick;
    SimulatedClock clock;
    std::unique_ptr<ThudlanternProcessor> processor;
    int bassChannels = 0, kickChannels = 0;
    double rate = 0.0;

    bool open (const PictureRequest& request, juce::String& error)
    {
        if (error = Render::loadAudio (request.bass, "bass", 2, bass); error.isNotEmpty())
            return false;
        if (error = Render::loadAudio (request.kick, "kick", 2, kick); error.isNotEmpty())
            return false;
        if (kick.sampleRate != bass.sampleRate)
            kick.buffer = Render::resample (kick.buffer, kick.sampleRate, bass.sampleRate);
        rate = bass.sampleRate;

        processor = std::make_unique<ThudlanternProcessor> (clock.function(), juce::File());
        if (! request.startState.isEmpty())
            processor->setStateInformation (request.startState.getData(), (int) request.startState.getSize());
        if (request.detectionMode.has_value())
            Render::selectDetectionMode (*processor, *request.detectionMode);
        if (error = applySettings (*processor, request.settings); error.isNotEmpty())
            return false;
        auto& p = *processor;
        p.getRootCalibrator().onResult = [&p] (const CalibrationResultForUI& result) { p.getPositions().handleCalibrationResult (result); };

        bassChannels = bass.buffer.getNumChannels();
        kickChannels = request.withoutSidechain ? 0 : kick.buffer.getNumChannels();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelsFor (bassChannels));
        layout.inputBuses.add (kickChannels == 0 ? juce::AudioChannelSet::disabled() : channelsFor (kickChannels));
        layout.outputBuses.add (channelsFor (bassChannels));
        p.setBusesLayout (layout);
        p.setRateAndBufferSizeDetails (rate, kBlockSize);
        p.prepareToPlay (rate, kBlockSize);
        return true;
    }

    void run (bool detectRoot, const std::function<void (double)>& frame, const std::function<void()>& tick)
    {
        auto& p = *processor;
        auto& calibrator = p.getRootCalibrator();
        if (detectRoot)
            p.getPositions().startRequestedDetection();

        juce::AudioBuffer<float> block (bassChannels + kickChannels, kBlockSize);
        juce::MidiBuffer midi;
        const int length = bass.buffer.getNumSamples();
        double seconds = 0.0, nextFrame = kFrameSeconds, nextTick = 1.0 / RootCalibrator::kTimerHz, nextEditorTick = kEditorTickSeconds;
        for (int start = 0; start < length; start += kBlockSize)
        {
            const int n = std::min (kBlockSize, length - start);
            block.setSize (bassChannels + kickChannels, n, false, false, true);
            block.clear();
            for (int ch = 0; ch < bassChannels; ++ch)
                block.copyFrom (ch, 0, bass.buffer, ch, start, n);
            const int available = juce::jlimit (0, n, kick.buffer.getNumSamples() - start);
            for (int ch = 0; ch < kickChannels && available > 0; ++ch)
                block.copyFrom (bassChannels + ch, 0, kick.buffer, ch, start, available);
            p.processBlock (block, midi);

            seconds += n / rate;
            clock.set (1 + (std::uint32_t) (seconds * 1000.0));
            while (nextTick <= seconds)
            {
                calibrator.timerCallback();
                if (calibrator.getState() == RootCalibrator::kAnalysing)
                {
                    calibrator.waitForWorker (10000);
                    calibrator.timerCallback();
                }
                nextTick += 1.0 / RootCalibrator::kTimerHz;
            }
            while (nextEditorTick <= seconds)
            {
                if (tick)
                    tick();
                nextEditorTick += kEditorTickSeconds;
            }
            while (nextFrame <= seconds)
            {
                // The display is these buffers' one reader, on this thread, so asking is safe.
                waitBriefly ([&] { return p.getKickSpectrumAnalyzer().frames.hasFresh(); });
                waitBriefly ([&] { return p.getBassSpectrumAnalyzer().covers.hasFresh(); });
                frame (nextFrame);
                nextFrame += kFrameSeconds;
            }
        }
        calibrator.waitForWorker (10000);
    }
};
} // namespace

juce::Image renderDisplayPicture (const PictureRequest& request, juce::String& error)
{
    OfflineRun run;
    if (! run.open (request, error))
        return {};
    auto& processor = *run.processor;

    // The window as the editor lays it out, reduced to the two displays.
    const float s = request.scale;
    VBlankDispatcher blanks ([] { return 0.0; });
    FramePacer pacer;
    // The headroom readout compares the processor's block stamps with the real counter, so the
    // displays read that one too; their frame times are the audio's own.
    const auto milliseconds = systemMilliseconds();
    DisplayTopRow topRow (processor, &blanks, &pacer, milliseconds);
    CurveDisplay curve (processor, &blanks, &pacer, milliseconds);
    const auto place = [s] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (x * s, y * s, w * s, h * s).getSmallestIntegerContainer(); };
    topRow.setBounds (place (Layout::statusRow.x, Layout::statusRow.y, Layout::statusRow.w, Layout::statusRow.h));
    topRow.setScale (s);
    curve.setBounds (place (Layout::curveGlassLeft, Layout::curveGlassTop, Layout::curveGlassRight - Layout::curveGlassLeft,
                            Layout::curveGlassBottom - Layout::curveGlassTop));
    curve.setScale (s);

    run.run (request.detectRoot, [&] (double t) { blanks.blankAt (t); }, {});

    // The part of the panel around the two displays, with the displays drawn on it.
    const auto crop = place (40.0f, 92.0f, 791.0f, 445.0f);
    juce::Image picture (juce::Image::ARGB, crop.getWidth(), crop.getHeight(), true);
    juce::Graphics g (picture);
    g.setOrigin (-crop.getPosition());
    const auto panel = juce::ImageCache::getFromMemory (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (panel, juce::Rectangle<float> (0, 0, Layout::designWidth * s, Layout::designHeight * s));
    for (juce::Component* c : { (juce::Component*) &topRow, (juce::Component*) &curve })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (c->getPosition());
        c->paintEntireComponent (g, true);
    }
    processor.releaseResources();
    return picture;
}

juce::Image renderEditorPicture (const PictureRequest& request, juce::String& error)
{
    OfflineRun run;
    if (! run.open (request, error))
        return {};
    auto& processor = *run.processor;
    {
        // No settings file and no screen: the window opens at the requested scale and nothing the
        // user saved changes the picture.
        ThudlanternEditor editor (processor, { juce::File(), {}, false });
        const auto size = windowSizeForScale (request.scale);
        editor.setSize (size.width, size.height);
        run.run (
            request.detectRoot, [&] (double t) { editor.blanks().blankAt (t); }, [&] { editor.timerCallback(); });
        auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, request.pixelDensity);
        processor.releaseResources();
        return picture;
    }
}
} // namespace Thudlantern::Display
