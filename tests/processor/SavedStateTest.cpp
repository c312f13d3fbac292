#include "Processor/ParameterIds.h"
#include "support/BusyJobThread.h"
#include "support/RichStateChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
void setStoredValue (juce::XmlElement& state, const char* parameterId, const juce::String& value)
{
    for (auto* param : state.getChildWithTagNameIterator (keys::parameterType))
        if (param->getStringAttribute (keys::parameterIdProperty) == parameterId)
            param->setAttribute (keys::parameterValue, value);
}

float slotValue (const juce::ValueTree& slot, const char* parameterId)
{
    return (float) slot.getChildWithProperty (keys::parameterIdProperty, parameterId).getProperty (keys::parameterValue);
}
} // namespace

TEST (SavedState, SlotBActiveSurvivesReloadAndSwitchingBackKeepsBypassAndDelta)
{
    ThudlanternProcessor saved;
    setPlain (saved, id::depth, 10.0f);
    saved.switchSlot();
    setPlain (saved, id::depth, 20.0f);
    setPlain (saved, id::width, 4.0f);
    const auto chunk = chunkOf (saved);

    ThudlanternProcessor loaded;
    load (loaded, chunk);
    EXPECT_FALSE (loaded.isSlotAActive());
    EXPECT_FLOAT_EQ (plainValue (loaded, id::depth), 20.0f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::width), 4.0f);

    setPlain (loaded, id::bypass, 1.0f);
    setPlain (loaded, id::delta, 1.0f);
    loaded.switchSlot();
    pumpMessages();
    EXPECT_TRUE (loaded.isSlotAActive());
    EXPECT_FLOAT_EQ (plainValue (loaded, id::depth), 10.0f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::width), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::bypass), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::delta), 1.0f);

    // The slot left behind kept the live edits made in it.
    EXPECT_FLOAT_EQ (slotValue (loaded.getSlot (false), id::depth), 20.0f);
}

TEST (SavedState, LoneSlotLoadsAsWholeStateIntoBothSlots)
{
    ThudlanternProcessor source;
    setPlain (source, id::depth, 15.0f);
    auto slotOnly = source.getParameterTree().copyState().createXml();
    slotOnly->setTagName (keys::presetSlotA);

    ThudlanternProcessor loaded;
    load (loaded, chunkOf (*slotOnly));
    EXPECT_TRUE (loaded.isSlotAActive());
    EXPECT_FLOAT_EQ (plainValue (loaded, id::depth), 15.0f);
    EXPECT_FLOAT_EQ (slotValue (loaded.getSlot (true), id::depth), 15.0f);
    EXPECT_FLOAT_EQ (slotValue (loaded.getSlot (false), id::depth), 15.0f);
}

TEST (SavedState, StateWithoutPositionsPutsSubAtLoadedRootAndClearsPunch)
{
    ThudlanternProcessor loaded;
    {
        // Leave the loaded instance in punch mode first, so the reset to sub is visible.
        auto punchMode = xmlOf (loaded);
        punchMode->setAttribute (juce::String (keys::subPrefix) + keys::hasPosition, 1);
        punchMode->setAttribute (juce::String (keys::punchPrefix) + keys::hasPosition, 1);
        punchMode->setAttribute (keys::activeDetectionMode, 1);
        load (loaded, chunkOf (*punchMode));
        ASSERT_EQ (loaded.getDetectionMode(), Thudlantern::DetectionModes::punch);
    }

    ThudlanternProcessor old;
    setPlain (old, id::root, 4.0f);
    setPlain (old, id::oct, 2.0f);
    setPlain (old, id::tune, 0.25f);
    auto xml = xmlOf (old);
    removePositions (*xml);

    load (loaded, chunkOf (*xml));
    const auto sub = loaded.getPositions().loadPosition (Thudlantern::DetectionModes::sub);
    EXPECT_TRUE (sub.hasPosition);
    EXPECT_EQ (sub.rootIndex, 4);
    EXPECT_EQ (sub.octIndex, 2);
    EXPECT_NEAR (sub.tuneSemitones, 0.25f, 1e-6f);
    EXPECT_TRUE (sub.statusText.isEmpty());
    EXPECT_FALSE (loaded.getPositions().loadPosition (Thudlantern::DetectionModes::punch).hasPosition);
    EXPECT_EQ (loaded.getDetectionMode(), Thudlantern::DetectionModes::sub);
}

TEST (SavedState, KickSnapshotTravelsWithTheState)
{
    ThudlanternProcessor saved;
    saved.getRootCalibrator().restoreSpectrum (rampSnapshot());
    ASSERT_TRUE (saved.getRootCalibrator().waitForWorker (5000));

    ThudlanternProcessor loaded;
    load (loaded, chunkOf (saved));
    ASSERT_TRUE (loaded.getRootCalibrator().waitForWorker (5000));
    const auto& restored = loaded.getRootCalibrator().getSnapshots().stateSnapshots.acquire();
    ASSERT_TRUE (restored.valid);
    EXPECT_FLOAT_EQ (restored.peak, 0.25f);
    EXPECT_FLOAT_EQ (restored.bins[Thudlantern::kDisplayPoints - 1], 1.0f);
    // The snapshot is chunk-only: it never becomes a property of the live tree.
    EXPECT_FALSE (loaded.getParameterTree().state.hasProperty (keys::kickSpectrumSnapshot));
}

TEST (SavedState, SlotBWithADetectedRootAndASnapshotComesBackWholeInAFreshInstance)
{
    ThudlanternProcessor saved;
    RichState::build (saved);
    ThudlanternProcessor loaded;
    load (loaded, chunkOf (saved));
    expectRichState (loaded);
}

// Hosts save right after loading (a "save as" of a project just opened); the snapshot must not be
// lost while the analysis worker still has the restore queued.
TEST (SavedState, StateSavedRightAfterALoadKeepsTheLoadedSnapshot)
{
    ThudlanternProcessor saved;
    RichState::build (saved);
    const auto chunk = chunkOf (saved);
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        ThudlanternProcessor loaded;
        loaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
        const auto resaved = xmlOf (loaded);
        ASSERT_NE (resaved, nullptr);
        EXPECT_TRUE (resaved->hasAttribute (keys::kickSpectrumSnapshot)) << "attempt " << attempt;
    }
}

// All instances in a process share one job thread, and another instance may keep it busy for
// seconds (a pitch track at a high rate, a statistics count waiting for its file lock). A state
// just loaded must save what it loaded all the same, at once, and the restore still lands later.
TEST (SavedState, StateSavedWhileAnotherInstanceHoldsTheJobThreadKeepsTheLoadedSnapshot)
{
    ThudlanternProcessor saved;
    RichState::build (saved);
    const auto chunk = chunkOf (saved);
    const auto snapshotText = xmlOf (chunk)->getStringAttribute (keys::kickSpectrumSnapshot);
    ASSERT_TRUE (snapshotText.isNotEmpty());

    BusyJobThread otherInstance;
    ThudlanternProcessor loaded;
    loaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto resaved = xmlOf (loaded);
    otherInstance.release();
    ASSERT_NE (resaved, nullptr);
    // Compared whole, not printed: the snapshot is some eleven thousand characters of Base64.
    EXPECT_TRUE (resaved->getStringAttribute (keys::kickSpectrumSnapshot) == snapshotText)
        << "saved " << resaved->getStringAttribute (keys::kickSpectrumSnapshot).length() << " characters of snapshot";

    ASSERT_TRUE (loaded.getRootCalibrator().waitForWorker (5000));
    EXPECT_TRUE (loaded.getRootCalibrator().getSnapshots().stateSnapshots.acquire().valid);
    EXPECT_TRUE (xmlOf (loaded)->getStringAttribute (keys::kickSpectrumSnapshot) == snapshotText) << "after the restore ran";
}

// A slot saved before the detection results existed must come back with positions of its own,
// as a whole state of that age does: switched to, it would otherwise carry the missing keys into
// the live tree, and the next save would load back as another state.
TEST (SavedState, SlotWithoutPositionsGetsItsOwnAndSavesBackAsItself)
{
    ThudlanternProcessor source;
    setPlain (source, id::root, 3.0f);
    setPlain (source, id::oct, 0.0f);
    auto xml = xmlOf (source);
    auto* slotB = xml->getChildByName (keys::presetSlotB);
    ASSERT_NE (slotB, nullptr);
    removePositions (*slotB);
    setStoredValue (*slotB, id::root, "7");

    ThudlanternProcessor loaded;
    load (loaded, chunkOf (*xml));
    loaded.switchSlot(); // to B, whose stored tree becomes the live one
    pumpMessages();
    const auto sub = loaded.getPositions().loadPosition (Thudlantern::DetectionModes::sub);
    EXPECT_TRUE (sub.hasPosition);
    EXPECT_EQ (sub.rootIndex, 7) << "the slot's own root";

    const auto saved = chunkOf (loaded);
    ThudlanternProcessor reopened;
    load (reopened, saved);
    EXPECT_EQ (xmlOf (reopened)->toString(), xmlOf (saved)->toString());
}

// Every damaged chunk either leaves the current state as it was or loads what is valid in it.
TEST (SavedState, DamagedChunksKeepTheStateOrLoadTheirValidParts)
{
    ThudlanternProcessor source;
    setPlain (source, id::depth, 20.0f);
    setPlain (source, id::width, 5.0f);
    const auto good = chunkOf (source);
    const auto goodXml = xmlOf (source);

    auto edited = [&goodXml] (std::function<void (juce::XmlElement&)> edit)
    {
        auto copy = std::make_unique<juce::XmlElement> (*goodXml);
        edit (*copy);
        return chunkOf (*copy);
    };
    auto bytes = [] (const char* text) { return juce::MemoryBlock (text, strlen (text)); };
    // A chunk with a true header around any text, as a damaged project could hold it.
    auto bytesOfText = [] (std::string_view xmlText)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        return chunk;
    };
    auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // Elements nested far deeper than any chunk of ours; the reader would recurse once per level.
    // `before` is what stands between the root's tag and the nesting.
    auto nested = [&bytesOfText] (int levels, std::string before = "<PARAMS>")
    {
        std::string text = before;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return bytesOfText (text + "</PARAMS>");
    };
    auto snapshotWithPeak = [] (float peak, float bins = 0.5f)
    {
        juce::MemoryOutputStream payload;
        payload.writeInt (2048);
        payload.writeFloat (peak);
        for (int i = 0; i < 2048; ++i)
            payload.writeFloat (bins);
        return juce::Base64::toBase64 (payload.getData(), payload.getDataSize());
    };

    constexpr float keptDepth = 12.0f, keptWidth = 3.0f;
    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        float depth, width;
    };
    const Case cases[] = {
        { "empty", juce::MemoryBlock(), keptDepth, keptWidth },
        { "not a chunk", bytes ("not a state chunk at all"), keptDepth, keptWidth },
        { "header only", truncated (8), keptDepth, keptWidth },
        { "truncated", truncated (good.getSize() / 2), keptDepth, keptWidth },
        { "closing tag cut", truncated (good.getSize() - 3), keptDepth, keptWidth },
        { "foreign root", chunkOf (juce::XmlElement ("SOMETHING_ELSE")), keptDepth, keptWidth },
        // The XML reader would never return from this one.
        { "instruction before text", bytesOfText ("<PARAMS> <?x?>a</PARAMS>"), keptDepth, keptWidth },
        // A lead byte that promises more bytes than the text has.
        { "broken UTF-8", bytesOfText ("<PARAMS a=\"\xff\xff\"/>"), keptDepth, keptWidth },
        { "zero byte inside", bytesOfText (std::string_view ("<PARAMS>\0</PARAMS>", 18)), keptDepth, keptWidth },
        { "above range", edited ([] (auto& x) { setStoredValue (x, id::depth, "1000"); }), 40.0f, 5.0f },
        { "below range", edited ([] (auto& x) { setStoredValue (x, id::width, "-3"); }), 20.0f, 0.5f },
        { "not a number", edited ([] (auto& x) { setStoredValue (x, id::depth, "nan"); }), 0.0f, 5.0f },
        { "bad snapshot", edited ([] (auto& x) { x.setAttribute (keys::kickSpectrumSnapshot, "%%%"); }), 20.0f, 5.0f },
        { "short snapshot", edited ([] (auto& x) { x.setAttribute (keys::kickSpectrumSnapshot, "AAgAAA=="); }), 20.0f, 5.0f },
        { "infinite snapshot peak",
          edited ([&] (auto& x)
                  { x.setAttribute (keys::kickSpectrumSnapshot, snapshotWithPeak (std::numeric_limits<float>::infinity())); }),
          20.0f, 5.0f },
        { "snapshot of huge finite numbers",
          edited ([&] (auto& x) { x.setAttribute (keys::kickSpectrumSnapshot, snapshotWithPeak (1.0e30f, 1.0e30f)); }), 20.0f, 5.0f },
        { "snapshot bins above its peak", edited ([&] (auto& x) { x.setAttribute (keys::kickSpectrumSnapshot, snapshotWithPeak (1.0f, 2.0f)); }),
          20.0f, 5.0f },
        { "100 000 nested elements", nested (100000), keptDepth, keptWidth },
        // The reader leaves a tag at a character it does not expect and reads on as text, so a
        // scan that took the stray quote for a value would not see the nesting behind it.
        { "nesting behind a stray quote", nested (100000, "<PARAMS><PARAM id=\"slope\" va&amp;0\"/>"), keptDepth, keptWidth },
        { "nesting behind a stray character", nested (100000, "<PARAMS><P %=\""), keptDepth, keptWidth },
        // A broken escape makes the reader swallow the next character, here a closing tag's '<'.
        { "broken escape", bytesOfText ("<PARAMS>&#x</PARAMS>"), keptDepth, keptWidth },
        { "unknown escape", bytesOfText ("<PARAMS a=\"&e;\"/>"), keptDepth, keptWidth },
        { "document type", bytesOfText ("<!DOCTYPE PARAMS [<!ENTITY e \"<a/>\">]><PARAMS>&e;</PARAMS>"), keptDepth, keptWidth },
        { "comment", bytesOfText ("<PARAMS><!-- <a> --></PARAMS>"), keptDepth, keptWidth },
        { "good", good, 20.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThudlanternProcessor target;
        setPlain (target, id::depth, keptDepth);
        setPlain (target, id::width, keptWidth);
        load (target, c.chunk);
        EXPECT_FLOAT_EQ (plainValue (target, id::depth), c.depth);
        EXPECT_FLOAT_EQ (plainValue (target, id::width), c.width);
        ASSERT_TRUE (target.getRootCalibrator().waitForWorker (5000));
        EXPECT_FALSE (target.getRootCalibrator().getSnapshots().stateSnapshots.acquire().valid);
    }
}

// A damaged project's snapshot (finite but huge numbers) must neither take the place of the kick
// the instance holds, nor make the level kick curves are scaled against infinite, nor travel on
// into the next save.
TEST (SavedState, DamagedSnapshotKeepsTheKickAndIsNotSavedAgain)
{
    ThudlanternProcessor holder;
    holder.getRootCalibrator().restoreSpectrum (rampSnapshot());
    ASSERT_TRUE (holder.getRootCalibrator().waitForWorker (5000));
    const auto goodSnapshot = xmlOf (holder)->getStringAttribute (keys::kickSpectrumSnapshot);

    juce::MemoryOutputStream payload;
    payload.writeInt (2048);
    payload.writeFloat (1.0e30f);
    for (int i = 0; i < 2048; ++i)
        payload.writeFloat (1.0e30f);
    auto damaged = xmlOf (holder);
    damaged->setAttribute (keys::kickSpectrumSnapshot, juce::Base64::toBase64 (payload.getData(), payload.getDataSize()));

    load (holder, chunkOf (*damaged));
    ASSERT_TRUE (holder.getRootCalibrator().waitForWorker (5000));
    EXPECT_TRUE (std::isfinite (holder.getKickReferencePeak()));
    EXPECT_GT (holder.getKickReferencePeak(), 0.0f);
    EXPECT_TRUE (xmlOf (holder)->getStringAttribute (keys::kickSpectrumSnapshot) == goodSnapshot) << "the kick held before is saved";
}

// An odd chunk must mean the same in every instance: what a load leaves may not depend on what the
// instance held before, or a project would sound different depending on where it was opened.
TEST (SavedState, OddChunksLoadTheSameWhateverTheInstanceHeldBefore)
{
    ThudlanternProcessor source;
    setPlain (source, id::depth, 20.0f);
    const auto text = xmlOf (source)->toString();
    auto fromText = [] (const juce::String& xmlText)
    {
        auto xml = juce::parseXML (xmlText);
        return xml != nullptr ? chunkOf (*xml) : juce::MemoryBlock();
    };
    auto withParam = [&text, &fromText] (const char* parameterId, const juce::String& replacement)
    {
        const auto param = "<PARAM id=\"" + juce::String (parameterId) + "\"";
        const auto start = text.indexOf (param);
        const auto end = text.indexOf (start, "/>") + 2;
        return fromText (text.substring (0, start) + replacement + text.substring (end));
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        float depth, oct;
    };
    const Case cases[] = {
        { "value written twice", withParam (id::depth, "<PARAM id=\"depth\" value=\"30\" value=\"5\"/>"), 30.0f, 1.0f },
        { "choice between steps", withParam (id::oct, "<PARAM id=\"oct\" value=\"0.5\"/>"), 20.0f, 0.0f },
        { "choice written twice", withParam (id::oct, "<PARAM id=\"oct\" value=\"2\" value=\"0.5\"/>"), 20.0f, 2.0f },
        { "value missing", withParam (id::depth, "<PARAM id=\"depth\"/>"), 0.0f, 1.0f },
        { "entry missing", withParam (id::depth, ""), 0.0f, 1.0f },
        { "entry under another tag", withParam (id::depth, "<KNOB id=\"depth\" value=\"30\"/>"), 0.0f, 1.0f },
        { "other tag before the entry", withParam (id::depth, "<KNOB id=\"depth\" value=\"30\"/><PARAM id=\"depth\" value=\"5\"/>"), 5.0f,
          1.0f },
        { "exponent without end", withParam (id::depth, "<PARAM id=\"depth\" value=\"1e4001490112\"/>"), 0.0f, 1.0f },
        { "index without end",
          fromText (text.replace ("presetSlotAIsActive=\"1\"", "presetSlotAIsActive=\"1\" activeDetectionMode=\"400149011240014901124\" "
                                                               "sub_hasPosition=\"99999999999999999999999\"")),
          20.0f, 1.0f },
        { "entry twice", withParam (id::depth, "<PARAM id=\"depth\" value=\"30\"/><PARAM id=\"depth\" value=\"5\"/>"), 30.0f, 1.0f },
        { "slot flag written twice",
          fromText (text.replace ("presetSlotAIsActive=\"1\"", "presetSlotAIsActive=\"1\" presetSlotAIsActive=\"1\"")), 20.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.chunk.getSize(), 0u);
        ThudlanternProcessor fresh, used;
        setPlain (used, id::depth, 30.0f);
        setPlain (used, id::oct, 0.0f);
        load (fresh, c.chunk);
        load (used, c.chunk);
        for (auto* p : { &fresh, &used })
        {
            EXPECT_FLOAT_EQ (plainValue (*p, id::depth), c.depth);
            EXPECT_FLOAT_EQ (plainValue (*p, id::oct), c.oct);
        }
        // Chunk-only attributes never stay in the live tree, however often they were written.
        EXPECT_FALSE (used.getParameterTree().state.hasProperty (keys::presetSlotAIsActive));
        const auto savedFresh = xmlOf (fresh), savedUsed = xmlOf (used);
        EXPECT_TRUE (savedFresh->isEquivalentTo (savedUsed.get(), false)) << savedFresh->toString() << "\n---\n" << savedUsed->toString();
    }
}

// A save puts copies of the live state inside the slots, one level deeper than the state itself.
// A damaged project nested as deep as a chunk may be (elements the state does not know) loads,
// and what the instance saves then must load too, in this instance and in the next session.
TEST (SavedState, StateNestedAsDeepAsAChunkMayBeSavesAChunkThatLoads)
{
    ThudlanternProcessor source;
    setPlain (source, id::depth, 20.0f);
    auto nestedIn = [] (juce::XmlElement& parent, int levels)
    {
        auto* at = &parent;
        for (int i = 0; i < levels; ++i)
            at = at->createNewChildElement ("a");
    };
    // The chunk with the deepest nesting the reader takes at the places `where` names.
    auto deepestLoadable = [&] (std::vector<const char*> where)
    {
        juce::MemoryBlock deepest;
        for (int levels = 1; levels < 40; ++levels)
        {
            auto xml = xmlOf (source);
            for (const auto* place : where)
                nestedIn (place == nullptr ? *xml : *xml->getChildByName (place), levels);
            auto chunk = chunkOf (*xml);
            if (! ThudlanternProcessor::isStateChunk (chunk.getData(), (int) chunk.getSize()))
                break;
            deepest = std::move (chunk);
        }
        return deepest;
    };
    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    const Case cases[] = {
        { "in the live state", deepestLoadable ({ nullptr }) },
        { "in the active slot", deepestLoadable ({ keys::presetSlotA }) },
        { "in the other slot", deepestLoadable ({ keys::presetSlotB }) },
        { "in the state and both slots", deepestLoadable ({ nullptr, keys::presetSlotA, keys::presetSlotB }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.chunk.getSize(), 0u);
        ThudlanternProcessor loaded;
        load (loaded, c.chunk);
        ASSERT_FLOAT_EQ (plainValue (loaded, id::depth), 20.0f);
        for (int round = 0; round < 2; ++round)
        {
            const auto saved = chunkOf (loaded);
            if (! ThudlanternProcessor::isStateChunk (saved.getData(), (int) saved.getSize()))
            {
                ADD_FAILURE() << "the chunk saved after " << round << " switches does not load";
                break;
            }
            ThudlanternProcessor next;
            setPlain (next, id::depth, 5.0f);
            load (next, saved);
            EXPECT_FLOAT_EQ (plainValue (next, id::depth), 20.0f);
            loaded.switchSlot();
            pumpMessages();
            loaded.switchSlot();
            pumpMessages();
        }
    }
}

// Only the chunk's own snapshot attribute is a snapshot: one found inside a slot is dropped, so a
// switch to that slot cannot bring back a kick spectrum the session never had.
TEST (SavedState, SnapshotInsideASlotNeverReachesTheSavedState)
{
    ThudlanternProcessor withSnapshot;
    RichState::build (withSnapshot);
    const auto snapshotText = xmlOf (withSnapshot)->getStringAttribute (keys::kickSpectrumSnapshot);
    ASSERT_TRUE (snapshotText.isNotEmpty());

    ThudlanternProcessor source;
    auto xml = xmlOf (source);
    xml->getChildByName (keys::presetSlotB)->setAttribute (keys::kickSpectrumSnapshot, snapshotText);

    ThudlanternProcessor loaded;
    load (loaded, chunkOf (*xml));
    loaded.switchSlot();
    pumpMessages();
    ASSERT_FALSE (loaded.isSlotAActive());
    EXPECT_FALSE (xmlOf (loaded)->hasAttribute (keys::kickSpectrumSnapshot));
}

// A loaded state sets tune itself: the reset that follows a new root is for edits, and a chunk may
// list tune before root.
TEST (SavedState, TuneLoadsEvenWhenItComesBeforeTheRoot)
{
    ThudlanternProcessor source;
    setPlain (source, id::root, 9.0f);
    setPlain (source, id::tune, 0.25f);
    auto xml = xmlOf (source);
    auto* tune = xml->getChildByAttribute (keys::parameterIdProperty, id::tune);
    auto* root = xml->getChildByAttribute (keys::parameterIdProperty, id::root);
    ASSERT_TRUE (tune != nullptr && root != nullptr);
    auto tuneCopy = std::make_unique<juce::XmlElement> (*tune);
    xml->removeChildElement (tune, true);
    int rootIndex = 0;
    while (xml->getChildElement (rootIndex) != root)
        ++rootIndex;
    xml->insertChildElement (tuneCopy.release(), rootIndex);

    ThudlanternProcessor loaded;
    load (loaded, chunkOf (*xml));
    EXPECT_FLOAT_EQ (plainValue (loaded, id::root), 9.0f);
    EXPECT_NEAR (plainValue (loaded, id::tune), 0.25f, 1e-6f);
}
