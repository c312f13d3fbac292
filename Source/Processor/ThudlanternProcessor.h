#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Analysis/Spectrum/BassCoverAnalyzer.h"
#include "Analysis/Root/CalibrationResultForUI.h"
#include "Analysis/Statistics/DetectionStatistics.h"
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"
#include "Analysis/Root/RootCalibrator.h"
#include "Processor/RootPosition.h"
#include "Engine/DuckingEngine.h"
#include "Processor/AnalysisFeeds.h"
#include "Processor/DetectionPositions.h"
#include "Processor/MaxMode.h"
#include "Processor/MetersRecord.h"
#include "Processor/ParameterIds.h"
#include "Processor/ParameterTreeFlush.h"
#include "Processor/ReleaseSync.h"
#include "Processor/RootEdits.h"
#include "Processor/SavedState.h"
#include "Processor/SidechainWatch.h"
#include "Quillforge/Runtime/Threads/MessageThreadTicker.h"

#include <atomic>
#include <mutex>

class ThudlanternProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    // The calibrator's clock is injectable so tests and offline tools can run detections on a
    // simulated clock; the statistics folder so tests never touch the user's file.
    explicit ThudlanternProcessor (Thudlantern::RootCalibrator::Clock calibratorClock = &juce::Time::getMillisecondCounter,
                                   juce::File statisticsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    ~ThudlanternProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Whether setStateInformation would take the data; anything else it ignores.
    static bool isStateChunk (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Message-thread operations for the editor.
    float getRootFrequencyHz() const;
    void beginGestures (const juce::StringArray& parameterIds);
    void endGestures (const juce::StringArray& parameterIds);
    void toggleBypass();
    void toggleDelta();

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    // When the release knob shows a division, and which (message thread).
    const Thudlantern::ReleaseSync& getReleaseSync() const noexcept { return releaseSync; }

    //==============================================================================
    // Detection requests and the root from a frequency (message thread).
    void startDetection() { positions.startRequestedDetection(); }
    void toggleDetectionMode() { positions.toggleDetectionMode(); }
    void setRootFromFrequency (double hz) { positions.setRootFromFrequency (hz); }

    //==============================================================================
    // A/B slots (message thread; the getters from any thread).
    bool isSlotAActive() const { return savedState.isSlotAActive(); }
    void switchSlot() { savedState.switchSlot(); }
    void copySlotToOther() { savedState.copySlotToOther(); }
    juce::ValueTree getSlot (bool a) const { return savedState.getSlot (a); }

    // Undo history of the active slot (message thread).
    void undo() { savedState.undo(); }
    void redo() { savedState.redo(); }
    const Quillforge::HistoryManager& getHistory() const noexcept { return savedState.history(); }

    // Max mode: depth, width and slope at their maxima, and back (message thread).
    void toggleMax() { maxMode.toggle(); }
    bool isMaxEnabled() const noexcept { return maxMode.isEnabled(); }

    // The positions and the kick analysis themselves, for the offline tools and the tests; the
    // editor reads the views below and acts through the operations above.
    Thudlantern::DetectionPositions& getPositions() noexcept { return positions; }
    Thudlantern::RootCalibrator& getRootCalibrator() noexcept { return rootCalibrator; }
    Thudlantern::LiveSpectrumAnalyzer& getKickSpectrumAnalyzer() noexcept { return kickSpectrumAnalyzer; }
    Thudlantern::BassCoverAnalyzer& getBassSpectrumAnalyzer() noexcept { return bassSpectrumAnalyzer; }

    //==============================================================================
    // Published by the audio thread every block; read lock-free by the editor.
    const Thudlantern::MetersRecord& getMeters() const noexcept { return meters; }

    // Detection results for the editor; written on the message thread.
    const Thudlantern::DetectionStatus& getDetectionStatus() const noexcept { return positions.status(); }
    int getDetectionMode() const noexcept { return savedState.detectionMode(); } // DetectionModes; any thread

    // Where the calibrator's cycle stands, for the status line (message thread).
    struct CalibratorView
    {
        Thudlantern::RootCalibrator::CycleState state;
        bool autoStarted;
        int secondsLeft; // of the listening countdown
    };
    CalibratorView getCalibratorView() const;

    Thudlantern::AnalysisFeeds getAnalysisFeeds() noexcept;

    // The level kick curves are scaled against (any thread).
    float getKickReferencePeak() noexcept { return rootCalibrator.getSnapshots().getReferencePeak(); }

    // A display showing the live spectra opened or closed (message thread): the spectra are only
    // worked out, and their threads only exist, while one is open.
    void displayOpened();
    void displayClosed();

    // What the processor does on the message thread whether a window is open or not: the release
    // the knob takes over, the forgetting after a sidechain change, and what the listeners of other
    // threads only flagged. Its ticker calls it; public so tests can step it.
    void runMessageThreadWork();

    // Whether the message-thread ticker runs; an idle instance's does not (tests, benchmarks).
    bool isTicking() const { return messageThreadWork.isRunning(); }

private:
    static BusesProperties makeBuses();
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    Thudlantern::BlockSettings readBlockSettings (const juce::AudioPlayHead::PositionInfo* position, bool hostBypassed);
    void render (juce::AudioBuffer<float>& buffer, bool hostBypassed);

    juce::AudioProcessorValueTreeState parameters;
    Thudlantern::ParameterTreeFlush parameterTreeFlush { parameters }; // in place of the tree's own timer

    // Kick analysis; constructed in this order, destroyed (threads joined) in reverse.
    Thudlantern::DetectionStatistics statistics;
    Thudlantern::RootCalibrator rootCalibrator;
    // Everything a saved chunk holds besides the parameter values, and the one way whole states
    // are applied; before everything that reads or writes those parts.
    Thudlantern::SavedState savedState { parameters, rootCalibrator };
    Thudlantern::DetectionPositions positions { parameters, rootCalibrator, savedState };
    Thudlantern::BassCoverAnalyzer bassSpectrumAnalyzer;
    Thudlantern::LiveSpectrumAnalyzer kickSpectrumAnalyzer { Thudlantern::kKickSpectrumThreadName };

    // Hands the engine's block feeds to the analysers (audio thread).
    struct AnalysisTap : Thudlantern::SidechainTap
    {
        ThudlanternProcessor& owner;
        explicit AnalysisTap (ThudlanternProcessor& p) : owner (p) {}
        void calibratorBlock (const float* conditioned, const float* feedEnvelope01, int numSamples) override
        {
            owner.rootCalibrator.processBlock (conditioned, feedEnvelope01, numSamples);
        }
        void kickBlock (const float* conditioned, int numSamples) override
        {
            owner.kickSpectrumAnalyzer.pushSamples (conditioned, numSamples);
        }
        void bassBlock (const float* dryMeans, int numSamples) override { owner.bassSpectrumAnalyzer.pushSamples (dryMeans, numSamples); }
    };
    AnalysisTap analysisTap { *this };

    Thudlantern::MaxMode maxMode { parameters, savedState };
    Thudlantern::RootEdits rootEdits { parameters, positions, savedState.applications() };

    struct RawParameters
    {
        std::atomic<float>* root = nullptr;
        std::atomic<float>* oct = nullptr;
        std::atomic<float>* tune = nullptr;
        std::atomic<float>* depth = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* slope = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* delta = nullptr;
        std::atomic<float>* hpf = nullptr;
        std::atomic<float>* length = nullptr;
    };
    RawParameters raw;
    juce::RangedAudioParameter* bypassParameter = nullptr;
    juce::RangedAudioParameter* deltaParameter = nullptr;

    Thudlantern::MetersRecord meters;
    Thudlantern::SidechainWatch sidechainWatch;

    // Audio thread only (sized in prepareToPlay).
    Thudlantern::DuckingEngine engine;

    // The release the engine uses, and the knob's hand-over when sync is switched off.
    Thudlantern::ReleaseSync releaseSync { parameters, savedState.applications(), meters.tempoBpm };
    // Between prepareToPlay and releaseResources: the only time an audio thread may call in.
    std::atomic<bool> audioActive { false };
    std::atomic<int> openDisplays { 0 }; // changed on the message thread, read by prepare and release too
    // Held while the ticking is decided from audioActive and openDisplays and applied; taken by
    // prepare, release and the displays' opening and closing, never by the audio thread or a tick.
    std::mutex pacing;
    void updateTicking();

    // Picks up what the audio thread's listeners only flagged; last, so it stops first. It runs
    // while the audio does, and for one tick after a change from a host's other threads; an idle
    // instance has no tick at all.
    Quillforge::MessageThreadTicker messageThreadWork { [this] { runMessageThreadWork(); }, 30, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudlanternProcessor)
};
