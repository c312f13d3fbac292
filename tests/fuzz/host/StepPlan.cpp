// Draws each step's calls. The weights lean on what sessions do most (blocks, knob turns, saves)
// and keep the rare and costly calls (an editor, a teardown) rare; every contract a host keeps is
// kept here: lifecycle calls only while no block runs, layouts only while released.
#include "fuzz/host/StepPlan.h"

#include "Processor/ParameterIds.h"
#include "fuzz/host/ChunkSource.h"
#include "fuzz/host/FuzzRandom.h"

#include <algorithm>
#include <cstring>

namespace Thudlantern::HostFuzz
{
namespace
{
// Picks an index by weight.
template <std::size_t N> int weighted (Random& random, const int (&weights)[N])
{
    // Subtracts each weight from the draw until the rest falls inside one. With { 35, 30, 25, 8, 2
    // } a draw of 70 leaves 35, then 5, and 5 < 25 gives index 2. The weights need not add up to
    // 100, but their sum must be above zero.
    int total = 0;
    for (auto w : weights)
        total += w;
    auto at = random.between (0, total - 1);
    for (std::size_t i = 0; i < N; ++i)
    {
        // An entry of weight 0 can't be chosen, since `at` is not negative here. stateCall relies
        // on this to switch kinds off.
        if (at < weights[i])
            return (int) i;
        at -= weights[i];
    }
    return (int) N - 1;
}

// A parameter to move; in a calm stretch one that leaves the bell's shape alone.
int parameterToMove (Random& random, int numParameters, bool calm)
{
    // Draws again until the index is allowed, so a calm stretch needs at least one parameter that
    // doesn't reshape the carve, or this would not end. The number of draws varies, which shifts
    // what the same stream yields afterwards.
    for (;;)
    {
        const int index = random.between (0, numParameters - 1);
        if (! calm || ! reshapesTheCarve (index))
            return index;
    }
}

float normalisedValue (Random& random)
{
    // Hosts send the ends of a range more often than any point inside it.
    if (random.chance (0.2))
        return random.chance (0.5) ? 0.0f : 1.0f;
    return random.unit();
}

// Yields at least one value, so an edit or a knob turn is not empty; `most` must be 1 or more.
std::vector<float> gestureValues (Random& random, int most)
{
    std::vector<float> values ((std::size_t) random.between (1, most));
    for (auto& v : values)
        v = normalisedValue (random);
    return values;
}

// Returns a size from 1 to twice `maximum`. Only the last and rarest case goes above `maximum`.
int blockSizeFor (Random& random, int maximum)
{
    static const int powers[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192 };
    switch (weighted (random, { 35, 30, 25, 8, 2 }))
    {
        case 0: return random.between (1, std::min (64, maximum));
        case 1: return maximum;
        case 2: return random.between (1, maximum);
        case 3:
        {
            const auto p = random.pick (powers);
            // Larger powers fold onto the maximum: with 100, the entries up to 64 pass as they are
            // and those from 128 up become 100.
            return p <= maximum ? p : maximum;
        }
        default: return random.between (maximum + 1, 2 * maximum); // longer than prepared: a host mistake the plug-in must survive
    }
}

// The index is cast straight to Content, so the weights must stand in the order of the enum's
// declaration. The array's fixed length of 8 keeps a table of another size from compiling.
Content contentFor (Random& random, const int (&weights)[8]) { return (Content) weighted (random, weights); }

// Fills the audio thread's list from the prepared block size in the model, which it only reads.
// planStep calls it only for a prepared instance in a step without lifecycle calls.
void planAudio (Random& random, const SessionModel& model, int numParameters, bool calm, std::vector<AudioBlock>& blocks)
{
    // Weights in the order of Content: silence, noise, full scale, sine, kick, NaN, infinity, denormal.
    static const int mainWeights[8] = { 15, 25, 12, 20, 10, 5, 5, 6 };
    static const int sidechainWeights[8] = { 15, 15, 8, 10, 35, 6, 6, 5 };
    const int count = random.between (1, 8);
    // Drawn once per step, so the tempo holds still across its blocks and changes only between
    // steps.
    const double bpm = random.chance (0.9) ? 120.0 : random.real (20.0, 300.0);
    int samples = 0;
    // The cap is tested before a block is added, so the last one may pass it. Four blocks of 8192
    // reach 32768 and end the loop, while a total just below it still lets one more in.
    for (int b = 0; b < count && samples < 32768; ++b)
    {
        AudioBlock block;
        block.numSamples = blockSizeFor (random, model.maximumBlock);
        samples += block.numSamples;
        block.main = contentFor (random, mainWeights);
        block.sidechain = contentFor (random, sidechainWeights);
        block.mainLevel = random.chance (0.1) ? 1.0e-3f : (float) random.real (0.05, 1.0);
        block.sidechainLevel = (float) random.real (0.05, 1.0);
        block.contentSeed = random.bits();
        block.hostBypassed = random.chance (0.03);
        // The moves are drawn independently, so one block can carry the same parameter twice with
        // different values.
        if (random.chance (0.4))
            for (int n = random.between (1, 3); n > 0; --n)
                block.automation.emplace_back (parameterToMove (random, numParameters, calm), normalisedValue (random));
        // The play head's flags are drawn apart from each other, so a block may be marked as
        // playing, or as having a tempo, while it gives no position.
        block.givesPosition = random.chance (0.9);
        block.playing = random.chance (0.85);
        block.givesTempo = random.chance (0.9);
        block.bpm = bpm;
        blocks.push_back (std::move (block));
    }
}

// A save, a load or (on a host's thread) an edit; in a calm stretch no load.
Call stateCall (Random& random, SessionModel& model, int numParameters, bool onHostThread, bool calm)
{
    Call call;
    // The weights are save, load saved, load damaged and host edit. In a calm stretch the message
    // thread is left with { 30, 0, 0, 0 }, so it can only save; a host's thread still edits, at 45
    // in 75.
    const int kind = weighted (random, { 30, calm ? 0 : 15, calm ? 0 : 10, onHostThread ? 45 : 0 });
    // With no save planned yet there is no chunk to load, so the call becomes a save instead.
    if (kind == 1 && model.savesSoFar == 0)
        call.kind = Call::save;
    else
        call.kind = kind == 0 ? Call::save : kind == 1 ? Call::loadSaved : kind == 2 ? Call::loadDamaged : Call::hostEdit;
    call.salt = random.bits();
    // Counted when planned, not when run, so that calls planned after this one may load a saved
    // chunk and the plan stays independent of timing.
    if (call.kind == Call::save)
        ++model.savesSoFar;
    if (call.kind == Call::loadDamaged)
        call.number = random.between (0, kDamageKinds - 1);
    if (call.kind == Call::hostEdit)
    {
        call.number = parameterToMove (random, numParameters, calm);
        call.values = gestureValues (random, 4);
    }
    return call;
}

// Records the new rate and block size in the model at once, so the audio of later steps is sized
// by the most recent prepare planned.
Call prepareCall (Random& random, SessionModel& model)
{
    static const double rates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    static const int blocks[] = { 1, 2, 3, 16, 32, 64, 100, 128, 256, 441, 480, 512, 1024, 2048, 4096, 8192 };
    Call call;
    call.kind = Call::prepare;
    call.value = random.chance (0.1) ? random.real (8000.0, 384000.0) : random.pick (rates);
    call.number = random.chance (0.1) ? random.between (1, 8192) : random.pick (blocks);
    model.prepared = true;
    model.sampleRate = call.value;
    model.maximumBlock = call.number;
    return call;
}

// One pass of a host's lifecycle, with state calls strewn between its calls. From a prepared
// instance, 0.2 prepare again directly and 0.8 release; half of those go on, and 0.8 of them
// prepare again. So 0.2 + 0.8 * 0.5 * 0.8 = 0.52 end the pass prepared.
void planLifecycle (Random& random, SessionModel& model, int numParameters, bool calm, std::vector<Call>& calls)
{
    auto maybeStateCall = [&]
    {
        if (random.chance (0.3))
            calls.push_back (stateCall (random, model, numParameters, true, calm));
    };

    maybeStateCall();
    if (model.prepared && random.chance (0.2))
    {
        calls.push_back (prepareCall (random, model)); // a new rate or block size without a release
        maybeStateCall();
        return;
    }
    if (model.prepared)
    {
        calls.push_back (Call (Call::release));
        model.prepared = false;
        maybeStateCall();
        if (random.chance (0.5))
            return; // stays released for a while
    }
    // Reached only with the instance released, either on entry or by the release above. The layout
    // and sidechain changes must stay below that point to keep the host's contract.
    if (random.chance (0.4))
    {
        Call call (Call::setLayout);
        call.number = random.between (0, kLayouts - 1);
        model.layout = layoutNumber (call.number);
        calls.push_back (call);
    }
    if (random.chance (0.2))
    {
        Call call (Call::enableSidechain);
        call.number = random.chance (0.5) ? 1 : 0;
        model.sidechainEnabled = call.number != 0;
        calls.push_back (call);
    }
    maybeStateCall();
    // One time in five the instance stays unprepared, and the steps that follow plan no audio
    // until a later pass prepares it.
    if (random.chance (0.8))
        calls.push_back (prepareCall (random, model));
    maybeStateCall();
}

void planMessageCalls (Random& random, SessionModel& model, int numParameters, bool lifecycle, bool calm, std::vector<Call>& calls)
{
    // While a host prepares or releases, the window opens and closes displays.
    if (lifecycle && random.chance (0.5))
        for (int n = random.between (1, 12); n > 0; --n)
        {
            // Each open is paired with its close, so model.displaysOpen needs no update here.
            calls.push_back (Call (Call::openDisplay));
            calls.push_back (Call (Call::closeDisplay));
        }

    // In the order of the cases below.
    static const int weights[] = { 8, 4, 8, 6, 4, 25, 3, 3, 9, 5, 5, 2, 3, 2, 2, 3, 10 };
    // Up to five rounds, but a `continue` below drops its round without a replacement, so fewer
    // calls may come out.
    for (int n = random.between (0, 5); n > 0; --n)
    {
        Call call;
        call.salt = random.bits();
        switch (weighted (random, weights))
        {
            case 0: call.kind = Call::switchSlot; break;
            case 1: call.kind = Call::copySlot; break;
            case 2: call.kind = Call::undo; break;
            case 3: call.kind = Call::redo; break;
            case 4: call.kind = Call::toggleMax; break;
            case 5:
                call.kind = Call::knobTurn;
                call.number = parameterToMove (random, numParameters, calm);
                call.values = gestureValues (random, 5);
                break;
            case 6: call.kind = Call::toggleBypass; break;
            case 7: call.kind = Call::toggleDelta; break;
            // Replaces the whole call, including the salt drawn above, with one that stateCall has
            // filled.
            case 8: call = stateCall (random, model, numParameters, false, calm); break;
            case 9:
                // Holds the fuzzer's own displays to two: with two open, this round closes one
                // instead.
                call.kind = model.displaysOpen < 2 ? Call::openDisplay : Call::closeDisplay;
                model.displaysOpen += call.kind == Call::openDisplay ? 1 : -1;
                break;
            case 10:
                // Skips the round so that no close is planned without a display to close, and the
                // count can't go below zero.
                if (model.displaysOpen == 0)
                    continue;
                call.kind = Call::closeDisplay;
                --model.displaysOpen;
                break;
            case 11:
                // A real window is costly to build: about one in a few hundred steps.
                if (model.editorOpen || ! random.chance (0.1))
                    continue;
                call.kind = Call::openEditor;
                call.number = random.chance (0.4) ? 1 : 0; // 1: on the desktop, as a host shows it
                model.editorOpen = true;
                break;
            case 12:
                if (! model.editorOpen)
                    continue;
                call.kind = Call::closeEditor;
                model.editorOpen = false;
                break;
            case 13: call.kind = Call::startDetection; break;
            case 14: call.kind = Call::toggleDetectionMode; break;
            case 15:
                call.kind = Call::rootFromFrequency;
                call.value = random.real (20.0, 400.0);
                break;
            default: call.kind = Call::pump; break;
        }
        // Slots, undo, max, detections and a root from a frequency all reshape the bell.
        static const Call::Kind reshaping[] = { Call::switchSlot,       Call::undo,           Call::redo,
                                                Call::toggleMax,        Call::startDetection, Call::toggleDetectionMode,
                                                Call::rootFromFrequency };
        // Covers only the calls that reshape by their kind. Knob turns and loads were already
        // restricted when drawn, through parameterToMove and the weights in stateCall. None of the
        // kinds listed changes the model, so dropping one here leaves model and plan in step.
        if (calm && std::find (std::begin (reshaping), std::end (reshaping), call.kind) != std::end (reshaping))
            continue;
        calls.push_back (std::move (call));
    }
}
} // namespace

// Numbers 0 to 5 split into main (number / 3) and sidechain (number % 3). So 4 gives 4 / 3 = 1, a
// stereo main, and 4 % 3 = 1, a mono sidechain; 0 is a mono main with the sidechain off.
Layout layoutNumber (int number) { return { number / 3 == 0 ? 1 : 2, number % 3 }; }

bool reshapesTheCarve (int parameterIndex)
{
    namespace id = ParamIds;
    // An index outside the table of ids counts as not reshaping, so parameterToMove accepts such a
    // parameter in a calm stretch too.
    if (parameterIndex < 0 || parameterIndex >= (int) std::size (id::all))
        return false;
    for (const auto* reshaping : { id::root, id::oct, id::tune, id::depth, id::width, id::slope })
        if (std::strcmp (id::all[parameterIndex], reshaping) == 0)
            return true;
    return false;
}

// Steps 1250 to 1499 are the first calm stretch (1250 / 250 = 5), and the pattern repeats every
// 2000 steps, so the next starts at 3250.
bool isCalm (std::uint64_t step) { return (step / 250) % 8 == 5; }

// The plan depends on the model as well as on the seed and step, and the model carries over. To
// repeat a step, plan those before it in order, starting from the same model and with the same
// parameter count.
StepPlan planStep (std::uint64_t seed, std::uint64_t step, SessionModel& model, int numParameters)
{
    StepPlan plan;
    auto random = Random::forStep (seed, step, 0);
    // A stream for each thread's calls keeps an extra draw in one from shifting the draws of the
    // others.
    auto hostRandom = Random::forStep (seed, step, 1);
    auto audioRandom = Random::forStep (seed, step, 2);
    auto messageRandom = Random::forStep (seed, step, 3);

    // About one step in 200 ends the instance, but not step 0. Such a step returns early and holds
    // no calls for any thread.
    if (step > 0 && random.chance (0.005))
    {
        plan.ending = random.chance (0.5) ? StepPlan::Ending::destroyOnHostThread : StepPlan::Ending::destroyOnMessageThread;
        plan.reopenWithLastState = model.savesSoFar > 0 && random.chance (0.6);
        const auto saves = model.savesSoFar;
        // The next instance starts unprepared with nothing open, as a default model says. Only the
        // count of saves is carried over, so later steps may still load chunks.
        model = SessionModel {};
        model.savesSoFar = saves;
        return plan;
    }

    const bool calm = isCalm (step);
    // A prepared instance mostly plays on, while a released one gets lifecycle calls far more
    // often, so that it soon has audio again.
    const bool lifecycle = random.chance (model.prepared ? 0.07 : 0.4);
    if (lifecycle)
    {
        // Cast from 0 to 2, so the range must match the enumerators of Busy.
        plan.busy = (StepPlan::Busy) random.between (0, 2);
        // A busy message thread races the host's lifecycle calls: give it several.
        for (int n = plan.busy == StepPlan::Busy::no ? 1 : hostRandom.between (1, 4); n > 0; --n)
            planLifecycle (hostRandom, model, numParameters, calm, plan.host);
    }
    else
    {
        // Audio is planned only in this branch, which keeps blocks out of any step that prepares,
        // releases or changes the layout.
        if (model.prepared)
            planAudio (audioRandom, model, numParameters, calm, plan.audio);
        for (int n = hostRandom.between (0, 3); n > 0; --n)
            plan.host.push_back (stateCall (hostRandom, model, numParameters, true, calm));
    }
    // Drawn from the host's stream after the first host list. A lifecycle step always gets these
    // calls, so that a second thread edits, saves or loads around the prepare and release.
    if (lifecycle || hostRandom.chance (0.3))
        for (int n = hostRandom.between (1, 3); n > 0; --n)
            plan.otherHost.push_back (stateCall (hostRandom, model, numParameters, true, calm));
    // Planned last, so saves planned for the host threads in this step already count when a
    // message call may load one.
    planMessageCalls (messageRandom, model, numParameters, lifecycle, calm, plan.message);
    return plan;
}

// The table is indexed by Kind, so its entries must follow the enum's order, and a new kind needs
// its name at the same place. Session's negative markers such as kIdle are not kinds and must not
// be passed.
const char* Call::nameOf (Kind kind)
{
    static const char* const names[] = { "save",
                                         "load a saved chunk",
                                         "load a damaged chunk",
                                         "prepare",
                                         "release",
                                         "set the layout",
                                         "enable the sidechain",
                                         "host edit",
                                         "switch slot",
                                         "copy slot",
                                         "undo",
                                         "redo",
                                         "toggle max",
                                         "knob turn",
                                         "toggle bypass",
                                         "toggle delta",
                                         "open a display",
                                         "close a display",
                                         "open an editor",
                                         "close the editor",
                                         "start a detection",
                                         "toggle the detection mode",
                                         "root from a frequency",
                                         "pump" };
    return names[kind];
}

// Adds only the details that tell two calls of one kind apart, such as "set the layout stereo,
// sidechain off" for layout 3. Kinds without a case give their bare name.
std::string Call::describe() const
{
    std::string text = nameOf (kind);
    switch (kind)
    {
        // The cast drops the fraction of a randomly drawn rate, so the text may differ slightly
        // from the value used.
        case prepare: text += " " + std::to_string ((int) value) + " Hz, " + std::to_string (number) + " samples"; break;
        case setLayout:
        {
            const auto layout = layoutNumber (number);
            text += std::string (layout.mainChannels == 1 ? " mono" : " stereo") + ", sidechain " +
                    (layout.sidechainChannels == 0   ? "off"
                     : layout.sidechainChannels == 1 ? "mono"
                                                     : "stereo");
            break;
        }
        case enableSidechain: text += number != 0 ? " on" : " off"; break;
        case loadDamaged: text += std::string (" (") + damageName (number) + ")"; break;
        case hostEdit:
        case knobTurn: text += " of parameter " + std::to_string (number); break;
        default: break;
    }
    return text;
}
} // namespace Thudlantern::HostFuzz
