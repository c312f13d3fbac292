#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Engine/DuckingEngine.h"

#include <atomic>
#include <functional>

class ThudlanternProcessor : public juce::AudioProcessor,
                             private juce::AudioProcessorValueTreeState::Listener
{
public:
    ThudlanternProcessor();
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

    // Written by the editor, consumed once by the audio thread.
    std::atomic<bool> calibratorResetRequest { false };

private:
    static BusesProperties makeBuses();
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void resetTuneToZero();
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

    ZoneFollowUp zoneFollowUp;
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
