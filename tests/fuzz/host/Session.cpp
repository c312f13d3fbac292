/*
 * Plays one planned step at a time against a processor instance, then checks it at rest. The audio
 * blocks and the two lists of host calls run on threads of their own, while the calling thread,
 * which must be the message thread, makes the message calls and pumps until the others are done. A
 * step may instead destroy the instance and build the next one. Chunks saved on any thread gather
 * in savedThisStep, under savedLock, for the round trips at the end. The marks in `now` say what
 * each thread is inside, for a watcher on another thread to read.
 */
#include "fuzz/host/Session.h"

#include "Processor/ThudlanternProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/MessageLoop.h"

#include <thread>

namespace Thudlantern::HostFuzz
{
namespace
{
// Marks what a thread is inside for as long as it is.
struct Inside
{
    // The destructor stores kIdle, not the earlier mark, so two of these must not be nested on one
    // slot.
    Inside (std::atomic<int>& slot, int what) : doing (slot) { doing.store (what); }
    ~Inside() { doing.store (Session::kIdle); }
    std::atomic<int>& doing;
};

// One main channel gives mono and any other count stereo. For the sidechain, 0 switches the bus
// off, 1 gives mono and anything else stereo.
juce::AudioProcessor::BusesLayout busesFor (const Layout& layout)
{
    const auto main = layout.mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    const auto sidechain = layout.sidechainChannels == 0   ? juce::AudioChannelSet::disabled()
                           : layout.sidechainChannels == 1 ? juce::AudioChannelSet::mono()
                                                           : juce::AudioChannelSet::stereo();
    return Testing::makeLayout (main, sidechain);
}

bool opensAnEditor (const StepPlan& plan)
{
    for (const auto& call : plan.message)
        if (call.kind == Call::openEditor)
            return true;
    return false;
}

void pumpOnce() { Thudlantern::Testing::dispatchMessagesFor (0); }
} // namespace

Session::Session (std::uint64_t s, const juce::File& corpusFolder, const juce::File& statistics, const juce::File& keepFolder, Findings& f)
    : seed (s), statisticsFolder (statistics), findings (f), roundTrip (keepFolder)
{
    // The instance comes first because the chunk source starts from the state of a processor that
    // no call has touched yet.
    createInstance();
    juce::MemoryBlock initial;
    processor->getStateInformation (initial);
    chunks = std::make_unique<ChunkSource> (initial, corpusFolder);
}

Session::~Session()
{
    // An editor must be gone before its processor is, so the windows close first.
    closeWindows();
    processor.reset();
    for (int i = 0; i < 20; ++i)
        pumpOnce(); // what the destructor left to the message thread
}

// The processor keeps a pointer to the play head inside `audio`. The session's destructor resets
// the processor before its members go, so the pointer does not outlive its target.
void Session::createInstance()
{
    processor = std::make_unique<ThudlanternProcessor> (&juce::Time::getMillisecondCounter, statisticsFolder);
    processor->setPlayHead (&audio.playHead());
    audio.prepared (48000.0, 512, 2, 4); // a new instance's buses; nothing plays before a prepare
}

// Balances each displayOpened still outstanding with one displayClosed. With nothing open it does
// nothing, so it can be called again.
void Session::closeWindows()
{
    editor.reset();
    for (; displaysOpen > 0; --displaysOpen)
        processor->displayClosed();
}

void Session::runStep (std::uint64_t step)
{
    // The whole plan is drawn before a thread starts, so how the threads meet cannot change which
    // calls are made.
    const auto plan = planStep (seed, step, model, processor->getParameters().size());
    if (plan.ending != StepPlan::Ending::none)
    {
        endInstance (plan, step);
        quietChecks (step);
        return;
    }

    // Settled once, before the threads start: `editor` belongs to this thread and may change while
    // the audio thread runs. An editor open at the start or opened at some point in the step makes
    // it false.
    const bool countAutomation = editor == nullptr && ! opensAnEditor (plan);
    std::atomic<int> running { 0 };
    std::thread audioThread, hostThreads[2];
    if (! plan.audio.empty())
    {
        // Raised before the thread starts. Were the thread to raise it itself, waitPumping could
        // see zero and return before the thread had begun.
        ++running;
        audioThread = std::thread (
            [&]
            {
                for (const auto& block : plan.audio)
                {
                    const Inside inside (now.audio, kProcessing);
                    callCount += audio.run (*processor, block, countAutomation, step, findings);
                }
                --running;
            });
    }
    const std::vector<Call>* hostCalls[2] = { &plan.host, &plan.otherHost };
    std::atomic<int>* hostDoing[2] = { &now.host, &now.otherHost };
    for (int h = 0; h < 2; ++h)
        if (! hostCalls[h]->empty())
        {
            ++running;
            // `h` is captured by value because the loop changes it while the thread runs.
            hostThreads[h] = std::thread (
                [&, h]
                {
                    for (const auto& call : *hostCalls[h])
                        runHostCall (call, *hostDoing[h], step);
                    --running;
                });
        }
    for (const auto& call : plan.message)
        runMessageCall (call, step);
    // Joining straight away would leave messages unhandled while the calls run, and a call that
    // waits for the message thread would never return.
    waitPumping (running, plan.busy);
    // The threads use the plan and the counter on this stack frame, and the checks below need the
    // processor at rest, so each is joined before going on.
    if (audioThread.joinable())
        audioThread.join();
    for (auto& thread : hostThreads)
        if (thread.joinable())
            thread.join();
    quietChecks (step);
}

// Returns once `running` reaches zero. What fills the wait is chosen by `busy`: plain pumping, the
// ticker's work, or displays opening and closing.
void Session::waitPumping (const std::atomic<int>& running, StepPlan::Busy busy)
{
    // One display stays open meanwhile, so the ones opened and closed in the loop are cheap (the
    // analysers' threads stay) and every one of them still sets the calibrator's pace.
    const bool holdsADisplay = busy == StepPlan::Busy::displaying;
    if (holdsADisplay)
        processor->displayOpened();
    for (int round = 0; running.load() > 0; ++round)
    {
        // Busy rounds do not dispatch messages, so rounds 0, 64, 128 and so on pump instead, to
        // keep the queue moving.
        if (busy == StepPlan::Busy::no || round % 64 == 0)
        {
            pumpOnce();
            continue;
        }
        if (busy == StepPlan::Busy::ticking)
        {
            // The ticker calls this work whenever its timer fires while it runs, at a moment no
            // host can choose.
            const Inside inside (now.message, Call::pump);
            if (processor->isTicking())
                processor->runMessageThreadWork();
        }
        else
        {
            const Inside inside (now.message, Call::openDisplay);
            processor->displayOpened();
            processor->displayClosed();
        }
        // Only busy rounds get here. Their number depends on how long the other threads take, so
        // the call total can differ between runs of one seed.
        ++callCount;
    }
    if (holdsADisplay)
        processor->displayClosed();
}

void Session::endInstance (const StepPlan& plan, std::uint64_t)
{
    // A host closes the window before it lets the plug-in go.
    closeWindows();
    if (plan.ending == StepPlan::Ending::destroyOnHostThread)
    {
        std::atomic<int> running { 1 };
        // Ownership passes to the thread, which deletes the instance. `processor` is null from
        // here until createInstance, so the wait below must not be one that ticks or opens
        // displays.
        auto* doomed = processor.release();
        std::thread host (
            [&, doomed]
            {
                const Inside inside (now.host, kDestroying);
                delete doomed;
                --running;
            });
        waitPumping (running);
        host.join();
    }
    else
    {
        const Inside inside (now.message, kDestroying);
        processor.reset();
    }
    ++callCount;
    ++teardownCount;
    // Messages left by the old instance get their turn before the next one is built.
    for (int i = 0; i < 5; ++i)
        pumpOnce();

    createInstance();
    // The state is loaded before the new instance has been prepared, as when a host reopens a
    // session.
    if (plan.reopenWithLastState)
    {
        const auto chunk = chunks->latest();
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        ++callCount;
    }
}

// Reached from both host threads and the message thread, so the list of saved chunks is locked.
void Session::runStateCall (const Call& call, std::uint64_t)
{
    switch (call.kind)
    {
        case Call::save:
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            // Has to come before the move below, which gives the chunk's bytes away.
            chunks->remember (chunk);
            const std::lock_guard<std::mutex> guard (savedLock);
            savedThisStep.push_back (std::move (chunk));
            break;
        }
        case Call::loadSaved:
        case Call::loadDamaged:
        {
            const auto chunk = call.kind == Call::loadSaved ? chunks->saved (call.salt) : chunks->damaged (call.number, call.salt);
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
            break;
        }
        default: break;
    }
}

void Session::runHostCall (const Call& call, std::atomic<int>& doing, std::uint64_t step)
{
    const Inside inside (doing, call.kind);
    ++callCount;
    ++kindCount[call.kind];
    switch (call.kind)
    {
        case Call::prepare:
        {
            const int block = call.number;
            // prepareToPlay does not itself set what getSampleRate and getBlockSize return, so a
            // host sets these first.
            processor->setRateAndBufferSizeDetails (call.value, block);
            processor->prepareToPlay (call.value, block);
            // The channel counts are read back from the processor because layout calls may have
            // changed them. Inputs and outputs share one buffer, so the larger total counts: 4 in
            // and 2 out give 4.
            audio.prepared (call.value, block, processor->getMainBusNumInputChannels(),
                            juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()));
            break;
        }
        case Call::release: processor->releaseResources(); break;
        case Call::setLayout:
            if (! processor->setBusesLayout (busesFor (layoutNumber (call.number))))
                findings.add (step, "a supported layout was refused", call.describe());
            break;
        case Call::enableSidechain:
            // Input bus 1 is the second one, after the main input; without such a bus the call
            // does nothing.
            if (auto* bus = processor->getBus (true, 1))
                bus->enable (call.number != 0);
            break;
        case Call::hostEdit:
        {
            // The host's controller: a gesture around values that reach the processor as the VST3
            // wrapper hands them on.
            auto* parameter = processor->getParameters()[call.number];
            parameter->beginChangeGesture();
            for (auto value : call.values)
            {
                // setValue alone tells no listener, so the message has to follow it.
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
            }
            parameter->endChangeGesture();
            break;
        }
        default: runStateCall (call, step); break;
    }
}

// The editor and displaysOpen are changed on this thread only, so neither needs a lock.
void Session::runMessageCall (const Call& call, std::uint64_t step)
{
    const Inside inside (now.message, call.kind);
    ++callCount;
    ++kindCount[call.kind];
    auto& p = *processor;
    switch (call.kind)
    {
        case Call::switchSlot: p.switchSlot(); break;
        case Call::copySlot: p.copySlotToOther(); break;
        case Call::undo: p.undo(); break;
        case Call::redo: p.redo(); break;
        case Call::toggleMax: p.toggleMax(); break;
        case Call::toggleBypass: p.toggleBypass(); break;
        case Call::toggleDelta: p.toggleDelta(); break;
        case Call::knobTurn:
        {
            // A drag on the window's knob: the attachment's gesture around its value changes.
            auto* parameter = p.getParameters()[call.number];
            parameter->beginChangeGesture();
            for (auto value : call.values)
                parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
            break;
        }
        case Call::openDisplay:
            p.displayOpened();
            ++displaysOpen;
            break;
        case Call::closeDisplay:
            // A close drawn with no display open is counted as a call but skipped, so closes never
            // outnumber opens.
            if (displaysOpen > 0)
            {
                p.displayClosed();
                --displaysOpen;
            }
            break;
        case Call::openEditor:
            // One editor at a time. With a number other than 0 it is also put on the desktop; with
            // 0 it exists without being shown there.
            if (editor == nullptr)
            {
                editor.reset (p.createEditorIfNeeded());
                if (editor != nullptr && call.number != 0)
                {
                    editor->setVisible (true);
                    editor->addToDesktop (0);
                }
            }
            break;
        case Call::closeEditor: editor.reset(); break;
        case Call::startDetection: p.startDetection(); break;
        case Call::toggleDetectionMode: p.toggleDetectionMode(); break;
        case Call::rootFromFrequency: p.setRootFromFrequency (call.value); break;
        case Call::pump:
            // Pumps one to three times: a salt of 3 starts at 0 and gives three rounds, 4 gives
            // two and 5 gives one.
            for (auto n = call.salt % 3; n < 3; ++n)
                pumpOnce();
            break;
        default: runStateCall (call, step); break;
    }
}

void Session::quietChecks (std::uint64_t step)
{
    checkValues (*processor, step, findings);
    checkTicking (*processor, model, step, findings);

    // Swapping empties the list for the next step and lets the slow round trips run without
    // holding the lock.
    std::vector<juce::MemoryBlock> saved;
    {
        const std::lock_guard<std::mutex> guard (savedLock);
        saved.swap (savedThisStep);
    }
    // Two at most: the chunks of one step differ by a few calls at most.
    for (size_t i = 0; i < saved.size() && i < 2; ++i)
        roundTrip.check (saved[i], step, findings);
}
} // namespace Thudlantern::HostFuzz
