#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Analysis/BassCoverAnalyzer.h"
#include "Analysis/CalibrationResultForUI.h"
#include "Analysis/DetectionStatistics.h"
#include "Analysis/LiveSpectrumAnalyzer.h"
#include "Analysis/RootCalibrator.h"
#include "Analysis/RootPosition.h"
#include "Engine/DuckingEngine.h"
#include "Processor/ParameterIds.h"
#include "Processor/PresetSlotManager.h"
#include "Quillforge/HistoryManager.h"

#include <array>
#include <atomic>
#include <functional>

class ThudlanternProcessor : public juce::AudioProcessor,
                             private juce::AudioProcessorValueTreeState::Listener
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
    using juce::AudioProcessor::processBlock;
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

    //==============================================================================
    // Sub and punch positions (message thread).
    void setRootFromFrequency (double hz);
    void toggleDetectionMode();
    void handleCalibrationResult (const Thudlantern::CalibrationResultForUI& result);
    Thudlantern::RootPosition loadPosition (int mode) const;
    void storePosition (int mode, const Thudlantern::RootPosition& position);
    void applyPosition (const Thudlantern::RootPosition& position);
    void clearRoot();
    Thudlantern::RootPosition computePunch();
    void storeCurrentAsPosition();
    void startRequestedDetection();

    //==============================================================================
    // A/B slots (message thread).
    bool isSlotAActive() const noexcept { return slots.isSlotAActive(); }
    void switchSlot() { slots.switchSlot(); }
    void copySlotToOther() { slots.copySlotToOther(); }
    const juce::ValueTree& getSlot (bool a) const noexcept { return slots.getSlot (a); }

    // Undo history of the active slot (message thread).
    void undo();
    void redo();
    const Quillforge::HistoryManager& getHistory() const noexcept { return history; }

    // Max mode: depth, width and slope at their maxima, and back (message thread).
    void toggleMax();
    std::atomic<bool> maxEnabled { false };

    // The kick analysis, for the editor and the offline tools.
    Thudlantern::RootCalibrator& getRootCalibrator() noexcept { return rootCalibrator; }
    Thudlantern::LiveSpectrumAnalyzer& getKickSpectrumAnalyzer() noexcept { return kickSpectrumAnalyzer; }
    Thudlantern::BassCoverAnalyzer& getBassSpectrumAnalyzer() noexcept { return bassSpectrumAnalyzer; }

    //==============================================================================
    // Published by the audio thread every block; read lock-free by the editor.
    std::atomic<int> sidechainChannelCount { 0 };
    std::atomic<bool> sidechainIsCopy { false };
    std::atomic<bool> sidechainSilent { false };
    std::atomic<bool> hostIsPlaying { true };
    std::atomic<juce::uint32> lastProcessMs { 0 };
    std::atomic<float> duckAmount { 0.0f };
    // Read by exchanging with -1; a negative value means nothing new since the last read.
    std::atomic<float> sidechainPeakHold { -1.0f };
    std::atomic<float> carveBandPeakHold { -1.0f };
    std::atomic<float> headroomDb { std::numeric_limits<float>::quiet_NaN() };
    // Kick onsets seen since prepareToPlay (for reports and diagnostics).
    std::atomic<juce::int64> kickHitCount { 0 };

    // Detection results for the editor; written on the message thread.
    std::atomic<int> detectionMode { Thudlantern::DetectionModes::sub };
    std::atomic<float> rootFrequency { 0.0f };
    std::atomic<bool> hasRoot { false };
    std::atomic<int> detectionConfidence { 0 };
    std::atomic<bool> detectionFinished { false }; // cleared when the editor has shown the result
    juce::String detectionMessage;                  // message thread only; empty means none

    // Written by the editor, consumed once by the audio thread.
    std::atomic<bool> calibratorResetRequest { false };

private:
    static BusesProperties makeBuses();
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void resetTuneToZero();
    void syncDetectionModeFromTree();

    void initialiseMaxMode();
    void shutDownMaxMode();
    float currentValue (size_t maxIndex) const;
    bool anyMaxGestureActive() const;
    bool isAtMax() const;
    void writeMaxStateToTree();
    void syncMaxStateFromTree();
    void updateMaxFromValues (float depth, float width, float slope);
    int maxIndexOf (int parameterIndex) const;

    // Watches depth, width and slope; may be called on the audio thread, so it only stores
    // atomics and triggers the follow-up.
    struct MaxFollower : juce::AudioProcessorParameter::Listener
    {
        ThudlanternProcessor& owner;
        explicit MaxFollower (ThudlanternProcessor& p) : owner (p) {}
        void parameterValueChanged (int parameterIndex, float normalisedValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    };
    void setParameterWithGesture (const char* parameterId, float plainValue);
    Thudlantern::BlockSettings readBlockSettings (const juce::AudioPlayHead::PositionInfo* position);

    // Runs one std::function on the message thread.
    class FollowUp : public juce::AsyncUpdater
    {
    public:
        std::function<void()> handler;
        void handleAsyncUpdate() override
        {
            if (handler)
                handler();
        }
    };
    class ZoneFollowUp : public FollowUp
    {
    };

    juce::AudioProcessorValueTreeState parameters;

    // Guards for listeners while code sets several parameters as one change.
    std::atomic<bool> applyingPosition { false };
    std::atomic<bool> restoringState { false };

    // Kick analysis; constructed in this order, destroyed (threads joined) in reverse.
    Thudlantern::DetectionStatistics statistics;
    Thudlantern::RootCalibrator rootCalibrator;
    Thudlantern::BassCoverAnalyzer bassSpectrumAnalyzer;
    Thudlantern::LiveSpectrumAnalyzer kickSpectrumAnalyzer { Thudlantern::kKickSpectrumThreadName };

    // Hands the engine's per-sample feeds to the analysers (audio thread).
    struct AnalysisTap : Thudlantern::SidechainTap
    {
        ThudlanternProcessor& owner;
        explicit AnalysisTap (ThudlanternProcessor& p) : owner (p) {}
        void calibratorSample (float conditioned, float feedEnvelope01) override
        {
            owner.rootCalibrator.processSample (conditioned, feedEnvelope01);
        }
        void kickSample (float conditioned) override { owner.kickSpectrumAnalyzer.pushSample (conditioned); }
        void bassSample (float dryMean) override { owner.bassSpectrumAnalyzer.pushSample (dryMean); }
    };
    AnalysisTap analysisTap { *this };

    Quillforge::HistoryManager history { parameters, { Thudlantern::ParamIds::bypass, Thudlantern::ParamIds::delta } };
    Thudlantern::PresetSlotManager slots { parameters, &history, { Thudlantern::ParamIds::bypass, Thudlantern::ParamIds::delta } };

    ZoneFollowUp zoneFollowUp;

    // Max mode, in depth, width, slope order. The saved and follow values are written from
    // whichever thread delivers the parameter callbacks, hence atomics.
    std::array<juce::RangedAudioParameter*, 3> maxParameters {};
    std::array<std::atomic<float>, 3> savedBeforeMax {};
    std::array<std::atomic<bool>, 3> maxGestureActive {};
    std::array<std::atomic<float>, 3> followValues {};
    MaxFollower maxFollower { *this };
    FollowUp maxTreeWriter, maxValueFollow;
    // Set by a root/tune change on a non-message thread; the engine uses tune 0 until the follow-up ran.
    std::atomic<bool> tuneResetPending { false };
    std::atomic<bool> rootChangedPending { false };

    struct RawParameters
    {
        std::atomic<float>* root = nullptr;
        std::atomic<float>* oct = nullptr;
        std::atomic<float>* tune = nullptr;
        std::atomic<float>* depth = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* slope = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* release = nullptr;
        std::atomic<float>* releaseSync = nullptr;
        std::atomic<float>* releaseSyncDivision = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* delta = nullptr;
        std::atomic<float>* hpf = nullptr;
        std::atomic<float>* length = nullptr;
    };
    RawParameters raw;
    juce::RangedAudioParameter* bypassParameter = nullptr;
    juce::RangedAudioParameter* deltaParameter = nullptr;
    juce::RangedAudioParameter* releaseParameter = nullptr;

    // Audio thread only (sized in prepareToPlay).
    Thudlantern::DuckingEngine engine;
    double lastTempo = 120.0;
    bool lastReleaseSync = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudlanternProcessor)
};
