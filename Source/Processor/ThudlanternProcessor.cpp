#include "Processor/ThudlanternProcessor.h"

#include "Editor/ThudlanternEditor.h"

#include "Analysis/Spectrum/DisplayTilt.h"
#include "Engine/CarveFrequency.h"
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "Processor/StateChunk.h"

namespace id = Thudlantern::ParamIds;

juce::AudioProcessor::BusesProperties ThudlanternProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true);
}

namespace
{
// The audio thread reads each parameter once per block; ordering against other memory is not needed.
int integerPart (const std::atomic<float>* value) { return (int) value->load (std::memory_order_relaxed); }
float valueOf (const std::atomic<float>* value) { return value->load (std::memory_order_relaxed); }
} // namespace

ThudlanternProcessor::ThudlanternProcessor (Thudlantern::RootCalibrator::Clock calibratorClock, juce::File statisticsFolder)
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, Thudlantern::StateKeys::parameterTreeType, Thudlantern::createParameterLayout()),
      statistics (statisticsFolder), rootCalibrator (std::move (calibratorClock))
{
    auto fetch = [this] (const char* parameterId)
    {
        auto* value = parameters.getRawParameterValue (parameterId);
        jassert (value != nullptr);
        return value;
    };
    raw.root = fetch (id::root);
    raw.oct = fetch (id::oct);
    raw.tune = fetch (id::tune);
    raw.depth = fetch (id::depth);
    raw.width = fetch (id::width);
    raw.slope = fetch (id::slope);
    raw.attack = fetch (id::attack);
    raw.bypass = fetch (id::bypass);
    raw.delta = fetch (id::delta);
    raw.hpf = fetch (id::hpf);
    raw.length = fetch (id::length);
    bypassParameter = parameters.getParameter (id::bypass);
    deltaParameter = parameters.getParameter (id::delta);

    // Every parameter: a change from a host's thread while the audio is stopped has to wake the
    // ticker that finishes what the listeners only flagged.
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.addParameterListener (withId->paramID, this);
    // Nothing to listen to before the audio runs or a display watches.
    rootCalibrator.setTicking (Thudlantern::RootCalibrator::TickPace::paused);

    rootCalibrator.onResult = [this] (const Thudlantern::CalibrationResultForUI& result) { positions.handleCalibrationResult (result); };
    // Each live kick frame holds up the level kick curves are scaled against, on the analyser's
    // thread as the frame is made, whoever reads the frames.
    kickSpectrumAnalyzer.onFrame = [this] (const Thudlantern::LiveSpectrumFrame& frame)
    {
        if (Thudlantern::carriesSound (frame) && meters.sidechainUsable())
            rootCalibrator.getSnapshots().decayReferencePeak ((float) Thudlantern::tiltWeightedPeak (frame.magnitudes));
    };
    // An empty folder means nobody's statistics (offline tools). The count may be written after
    // this instance is gone, so it holds its own copy of where the file is.
    if (statisticsFolder != juce::File())
        rootCalibrator.recordDetection = [file = statistics] (bool hit) { file.recordDetection (hit); };
}

ThudlanternProcessor::~ThudlanternProcessor()
{
    // Hosts may destroy the plug-in on any thread: no tick or follow-up on the message thread may
    // reach members already gone. Each detach waits for a call in progress.
    parameterTreeFlush.detach();
    messageThreadWork.detach();
    rootEdits.detach();
    rootCalibrator.stopTimer();
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.removeParameterListener (withId->paramID, this);
}

//==============================================================================
const juce::String ThudlanternProcessor::getName() const { return "Thudlantern"; }

void ThudlanternProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    audioActive.store (true);
    updateTicking();
    rootCalibrator.prepare (sampleRate);
    bassSpectrumAnalyzer.prepare (sampleRate);
    kickSpectrumAnalyzer.prepare (sampleRate);
    engine.prepare (sampleRate, juce::jmax (1, maximumExpectedSamplesPerBlock), valueOf (raw.bypass) > 0.5f, valueOf (raw.delta) > 0.5f);
    releaseSync.prepare();
}

void ThudlanternProcessor::releaseResources()
{
    // A deactivated instance costs nothing: no analyser thread, no calibrator tick. The message
    // thread's ticker ends itself after one more tick, which picks up what the last blocks flagged.
    kickSpectrumAnalyzer.stop();
    bassSpectrumAnalyzer.analyser.stop();
    audioActive.store (false);
    updateTicking();
}

void ThudlanternProcessor::updateTicking()
{
    // The pace is read and set as one step: a display opening on the message thread while a host's
    // thread prepares or releases must not leave the pace of the other's view behind.
    const std::lock_guard<std::mutex> deciding (pacing);
    const bool active = audioActive.load();
    if (active)
        messageThreadWork.setRunning (true);
    using Pace = Thudlantern::RootCalibrator::TickPace;
    rootCalibrator.setTicking (active ? Pace::full : openDisplays.load() > 0 ? Pace::slow : Pace::paused);
}

Thudlantern::BlockSettings ThudlanternProcessor::readBlockSettings (const juce::AudioPlayHead::PositionInfo* position, bool hostBypassed)
{
    Thudlantern::BlockSettings settings;
    settings.carveFrequencyHz = getRootFrequencyHz();
    settings.width = valueOf (raw.width);
    settings.slopePercent = valueOf (raw.slope);
    settings.depthDb = valueOf (raw.depth);
    settings.attackMs = valueOf (raw.attack);
    settings.hpfHz = valueOf (raw.hpf);
    settings.lengthPercent = valueOf (raw.length);
    settings.bypass = hostBypassed || valueOf (raw.bypass) > 0.5f;
    settings.delta = valueOf (raw.delta) > 0.5f;
    settings.hostPlaying = position == nullptr || position->getIsPlaying();

    const auto hostBpm = position != nullptr ? position->getBpm() : juce::Optional<double>();
    settings.releaseMs = releaseSync.blockReleaseMs (hostBpm.hasValue(), hostBpm.orFallback (0.0));
    return settings;
}

void ThudlanternProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { render (buffer, false); }

// The host's own bypass where the format has one apart from our parameter (LV2's enable port): the
// same crossfade to the dry signal as the parameter's, and the analysis keeps listening.
void ThudlanternProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { render (buffer, true); }

void ThudlanternProcessor::render (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;
    rootCalibrator.stampBlockTime();

    auto mainIn = getBusBuffer (buffer, true, 0);
    auto mainOut = getBusBuffer (buffer, false, 0);
    const auto* sidechainBus = getBus (true, 1);
    const bool hasSidechain = sidechainBus != nullptr && sidechainBus->isEnabled();
    auto sidechain = hasSidechain ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* hostPlayHead = getPlayHead())
        position = hostPlayHead->getPosition();

    const auto settings = readBlockSettings (position.hasValue() ? &*position : nullptr, hostBypassed);

    Thudlantern::BlockIo io;
    io.mainIn = mainIn.getArrayOfReadPointers();
    io.mainOut = mainOut.getArrayOfWritePointers();
    io.numMainChannels = juce::jmin (mainOut.getNumChannels(), mainIn.getNumChannels(), 2);
    io.numSamples = mainOut.getNumSamples();
    io.sidechain = sidechain.getArrayOfReadPointers();
    io.numSidechainChannels = sidechain.getNumChannels();

    const auto result = engine.process (io, settings, &analysisTap);

    meters.sidechainChannelCount.store (io.numSidechainChannels);
    meters.sidechainIsCopy.store (engine.sidechainIsCopy());
    meters.sidechainSilent.store (engine.sidechainSilent());
    meters.hostIsPlaying.store (settings.hostPlaying);
    meters.lastProcessMs.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
    meters.headroomDb.store (engine.headroomDb());
    meters.duckAmount.store (result.duckAmount);
    meters.kickHitCount.store (engine.duckDetector().tracker().onsetCount());
    meters.tempoBpm.store (releaseSync.blockTempo());
    meters.raisePeaks (result.sidechainPeak, result.carveBandPeak);

    // A new sidechain starts the detection's listening afresh: its background level and any onset
    // in progress belong to the old one.
    if (sidechainWatch.observe (io.numSidechainChannels, meters.sidechainUsable()))
    {
        engine.resetCalibratorFeed();
        rootCalibrator.resetOnsetDetector();
    }
}

double ThudlanternProcessor::getTailLengthSeconds() const { return 0.0; }
bool ThudlanternProcessor::acceptsMidi() const { return false; }
bool ThudlanternProcessor::producesMidi() const { return false; }
juce::AudioProcessorParameter* ThudlanternProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper writes the parameter it is given here from the host's enable port before
    // every block: the user's bypass would snap back at once and every block would report a change.
    // In LV2 the bypass stays an ordinary parameter, and the enable port reaches
    // processBlockBypassed instead.
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
}

juce::AudioProcessorEditor* ThudlanternProcessor::createEditor() { return new ThudlanternEditor (*this); }

bool ThudlanternProcessor::hasEditor() const { return true; }
int ThudlanternProcessor::getNumPrograms() { return 1; }
int ThudlanternProcessor::getCurrentProgram() { return 0; }
void ThudlanternProcessor::setCurrentProgram (int) {}
// Hosts list programs by name, and some refuse a plug-in whose one program has none.
const juce::String ThudlanternProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void ThudlanternProcessor::changeProgramName (int, const juce::String&) {}

bool ThudlanternProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainIn != mainOut)
        return false;
    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;
    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
float ThudlanternProcessor::getRootFrequencyHz() const
{
    const auto tune = rootEdits.tuneResetPending() ? 0.0f : valueOf (raw.tune);
    return Thudlantern::carveFrequencyHz (integerPart (raw.root), integerPart (raw.oct), tune);
}

void ThudlanternProcessor::beginGestures (const juce::StringArray& parameterIds)
{
    for (const auto& parameterId : parameterIds)
        if (auto* parameter = parameters.getParameter (parameterId))
            parameter->beginChangeGesture();
}

void ThudlanternProcessor::endGestures (const juce::StringArray& parameterIds)
{
    for (const auto& parameterId : parameterIds)
        if (auto* parameter = parameters.getParameter (parameterId))
            parameter->endChangeGesture();
}

ThudlanternProcessor::CalibratorView ThudlanternProcessor::getCalibratorView() const
{
    return { rootCalibrator.getState(), rootCalibrator.isAutoStarted(), rootCalibrator.secondsLeft() };
}

Thudlantern::AnalysisFeeds ThudlanternProcessor::getAnalysisFeeds() noexcept
{
    return { kickSpectrumAnalyzer.frames, bassSpectrumAnalyzer.covers, rootCalibrator.getSnapshots().displaySnapshots };
}

void ThudlanternProcessor::displayOpened()
{
    ++openDisplays;
    updateTicking();
    bassSpectrumAnalyzer.analyser.addViewer();
    kickSpectrumAnalyzer.addViewer();
}

void ThudlanternProcessor::displayClosed()
{
    --openDisplays;
    updateTicking();
    bassSpectrumAnalyzer.analyser.removeViewer();
    kickSpectrumAnalyzer.removeViewer();
}

void ThudlanternProcessor::runMessageThreadWork()
{
    releaseSync.deliver();
    if (sidechainWatch.takeChange())
        positions.sidechainChanged();
    rootEdits.runIfDue();
    maxMode.runFollowUps();
    savedState.runFollowUps();

    messageThreadWork.pauseIfIdle ([this] { return audioActive.load(); });
}

void ThudlanternProcessor::toggleBypass() { bypassParameter->setValueNotifyingHost (bypassParameter->getValue() > 0.5f ? 0.0f : 1.0f); }

void ThudlanternProcessor::toggleDelta() { deltaParameter->setValueNotifyingHost (deltaParameter->getValue() > 0.5f ? 0.0f : 1.0f); }

//==============================================================================
bool ThudlanternProcessor::isStateChunk (const void* data, int sizeInBytes)
{
    return Thudlantern::readStateChunk (data, sizeInBytes) != nullptr;
}

void ThudlanternProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A tune reset still queued after a root change belongs in the saved state.
    if (Quillforge::isMessageThread())
        rootEdits.runIfDue();
    savedState.save (destData, [this] (juce::XmlElement& live) { rootEdits.amendSaved (live); });
}

void ThudlanternProcessor::setStateInformation (const void* data, int sizeInBytes) { savedState.load (data, sizeInBytes); }

void ThudlanternProcessor::parameterChanged (const juce::String& parameterId, float)
{
    // Only a host's non-real-time thread gets here while the audio is stopped: it may start the
    // ticker, which the other listeners' flags wait for.
    if (! audioActive.load() && ! Quillforge::isMessageThread())
        messageThreadWork.setRunning (true);

    if (parameterId == id::root || parameterId == id::oct || parameterId == id::tune)
        rootEdits.changed (parameterId);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ThudlanternProcessor(); }
