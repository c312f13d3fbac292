/*
 * Checks the processor between steps, on the thread that runs its messages, and puts what fails
 * into Findings while the run carries on. Parameter values, the duck amount and the kick reference
 * peak are held against their ranges, and the ticker and the calibrator's pace against the
 * session's model. RoundTrip loads a saved chunk into a second instance, saves that one and
 * compares the two states as XML text. The live instance is read without a lock, so no other
 * thread may be calling it meanwhile.
 */
#include "fuzz/host/QuietChecks.h"

#include "Processor/ThudlanternProcessor.h"
#include "support/MessageLoop.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace Thudlantern::HostFuzz
{
namespace
{
using Pace = RootCalibrator::TickPace;

const char* nameOf (Pace pace) { return pace == Pace::full ? "full" : pace == Pace::slow ? "slow" : "paused"; }

std::unique_ptr<ThudlanternProcessor> makeEcho()
{
    // No statistics folder: an echo never counts a detection.
    return std::make_unique<ThudlanternProcessor> (&juce::Time::getMillisecondCounter, juce::File());
}

juce::MemoryBlock chunkOf (ThudlanternProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// One line of text lets two states be compared with == and keeps the excerpts in a finding on one
// line. Data that holds no XML gives an empty string.
juce::String xmlTextOf (const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

// Where two texts part: the name of the attribute or element each has there (so that different
// faults count as different findings), and a little text on either side, on one line.
struct Parting
{
    std::string names, context;
};

// With mix="0.5" against mix="0.7" the texts part at the 5 and the 7. Stepping back to the space
// before mix and cutting at the = sign names both sides mix, so names reads "mix / mix".
Parting whereTheyPart (const juce::String& first, const juce::String& second)
{
    int at = 0;
    while (at < first.length() && at < second.length() && first[at] == second[at])
        ++at;
    auto nameAt = [at] (const juce::String& text)
    {
        int start = at;
        while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '<')
            --start;
        return text.substring (start).upToFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf (" ", false, false).toStdString();
    };
    auto around = [at] (const juce::String& text) { return text.substring (juce::jmax (0, at - 60), at + 60).toStdString(); };
    return { nameAt (first) + " / " + nameAt (second),
             "saved ...'" + around (first) + "'... but loaded and saved again ...'" + around (second) + "'..." };
}

void checkReferencePeak (ThudlanternProcessor& p, const char* whose, std::uint64_t step, Findings& findings)
{
    // NaN is not less than zero, so the second test alone would let it pass.
    const float reference = p.getKickReferencePeak();
    if (! std::isfinite (reference) || reference < 0.0f)
        findings.add (step, std::string ("kick reference peak not a level (") + whose + ")",
                      "the level kick curves are scaled against is " + std::to_string (reference));
}
} // namespace

void checkValues (ThudlanternProcessor& processor, std::uint64_t step, Findings& findings)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const float normalised = ranged->getValue();
        const float plain = processor.getParameterTree().getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        // Written as "not inside" so that NaN, which fails both comparisons, is caught too. The
        // kind is the same for all parameters: the first one out of range is named, later ones
        // only raise its count.
        if (! (normalised >= 0.0f && normalised <= 1.0f) || ! (plain >= range.start && plain <= range.end))
            findings.add (step, "parameter outside its range",
                          ranged->paramID.toStdString() + " is " + std::to_string (plain) + " (" + std::to_string (normalised) +
                              " normalised), its range " + std::to_string (range.start) + " to " + std::to_string (range.end));
    }
    const float duck = processor.getMeters().duckAmount.load();
    if (! (duck >= 0.0f && duck <= 1.0f))
        findings.add (step, "published duck amount outside 0 to 1", std::to_string (duck));
    checkReferencePeak (processor, "live instance", step, findings);
}

void checkTicking (ThudlanternProcessor& processor, const SessionModel& model, std::uint64_t step, Findings& findings)
{
    // A released instance's ticker finishes what a host's thread last flagged and then stops:
    // one tick, a few on a loaded machine. A prepared one has nothing to wait for: the ticks run on
    // this thread, so none is halfway through now.
    if (! model.prepared)
    {
        // Sleeping here would hold back the very tick being waited for, so messages are dispatched
        // in short turns. The wait ends once the ticker stops; one still running after ten seconds
        // becomes the finding below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (processor.isTicking() && std::chrono::steady_clock::now() < deadline)
            Thudlantern::Testing::dispatchMessagesFor (5);
    }
    if (processor.isTicking() != model.prepared)
        findings.add (step, model.prepared ? "ticker stopped while the audio runs" : "ticker runs with the audio stopped",
                      std::string ("the instance is ") + (model.prepared ? "prepared" : "released") + " and the message-thread ticker " +
                          (processor.isTicking() ? "runs" : "is stopped"));

    // Prepared outranks displays: prepared with a display open expects full, released with one
    // expects slow, released with none expects paused.
    const auto expected = model.prepared ? Pace::full : model.anyDisplay() ? Pace::slow : Pace::paused;
    const auto pace = processor.getRootCalibrator().tickPace();
    if (pace != expected)
        findings.add (step, "calibrator at the wrong pace",
                      std::string ("it steps at ") + nameOf (pace) + " pace with the instance " +
                          (model.prepared ? "prepared" : "released") + " and " +
                          (model.anyDisplay() ? "a display open" : "no display open") + "; expected " + nameOf (expected));
}

// Members are built in the order the class declares them, so echo must stay declared above
// freshState, which is read from it.
RoundTrip::RoundTrip (juce::File folder) : echo (makeEcho()), freshState (chunkOf (*echo)), keepFolder (std::move (folder)) {}
// Defined here because the header only forward-declares ThudlanternProcessor, and unique_ptr needs
// the whole type to delete it.
RoundTrip::~RoundTrip() = default;

juce::String RoundTrip::echoed (ThudlanternProcessor& p, const juce::MemoryBlock& chunk, std::uint64_t step, Findings& findings)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    p.runMessageThreadWork(); // what a load leaves to the message thread, at once
    checkReferencePeak (p, "instance that loaded a saved chunk", step, findings);
    return xmlTextOf (chunkOf (p));
}

// Gives a fragment for the end of a finding's detail. It is empty without a folder, or when the
// folder or file cannot be written, and the finding is reported all the same.
std::string RoundTrip::keep (const juce::MemoryBlock& chunk, std::uint64_t step) const
{
    if (keepFolder == juce::File() || ! keepFolder.createDirectory())
        return {};
    const auto kept = keepFolder.getNonexistentChildFile ("round-trip-step-" + juce::String ((juce::int64) step), ".chunk", false);
    return kept.replaceWithData (chunk.getData(), chunk.getSize()) ? "; kept as " + kept.getFullPathName().toStdString() : std::string();
}

void RoundTrip::check (const juce::MemoryBlock& chunk, std::uint64_t step, Findings& findings)
{
    if (! ThudlanternProcessor::isStateChunk (chunk.getData(), (int) chunk.getSize()))
    {
        // The chunk is kept on each failure, even when Findings already has the kind and drops the
        // new detail, so the folder can hold more chunks than the report names.
        findings.add (step, "a saved chunk does not load",
                      "getStateInformation gave " + std::to_string (chunk.getSize()) + " bytes it would not load" + keep (chunk, step));
        return;
    }
    const auto original = xmlTextOf (chunk);
    echo->setStateInformation (freshState.getData(), (int) freshState.getSize());
    if (echoed (*echo, chunk, step, findings) == original)
        return;

    auto fresh = makeEcho();
    const auto again = echoed (*fresh, chunk, step, findings);
    // Only the brand-new instance's answer is reported. The names are part of the kind, so states
    // that part at different attributes are listed separately.
    if (again != original)
    {
        const auto parting = whereTheyPart (original, again);
        findings.add (step, "a saved chunk loads back as another state, parting at " + parting.names, parting.context + keep (chunk, step));
    }
}
} // namespace Thudlantern::HostFuzz
