#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
class HistoryTest : public ::testing::Test
{
protected:
    ThudlanternProcessor processor;

    // A knob turn as the editor makes it: one gesture, then the history's async snapshot.
    void turn (const char* parameterId, float plain)
    {
        turnWithGesture (processor, parameterId, plain);
        pumpMessages();
    }
};
} // namespace

TEST_F (HistoryTest, UndoAndRedoAKnobTurnAndNothingBeforeTheStart)
{
    turn (id::depth, 18.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 0.0f);
    processor.undo(); // already at the initial state
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 0.0f);
    processor.redo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
    processor.redo(); // nothing left to redo
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
}

TEST_F (HistoryTest, ChangesWithoutGesturesAndRepeatedStatesAddNoEntry)
{
    turn (id::depth, 18.0f);
    turn (id::depth, 18.0f);
    setPlain (processor, id::width, 3.0f); // automation: no gesture
    pumpMessages();
    EXPECT_EQ (processor.getHistory().getNumUndoEntries(), 2u);

    // A new turn after an undo drops the redo branch.
    processor.undo();
    turn (id::slope, 50.0f);
    EXPECT_FALSE (processor.getHistory().canRedo());
}

TEST_F (HistoryTest, BypassAndDeltaKeepTheirValuesAcrossUndo)
{
    turn (id::depth, 18.0f);
    turn (id::bypass, 1.0f); // excluded: its gesture records nothing either
    turn (id::depth, 25.0f);
    setPlain (processor, id::delta, 1.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::bypass), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::delta), 1.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::bypass), 1.0f);
}

TEST_F (HistoryTest, EachSlotHasItsOwnHistory)
{
    turn (id::depth, 18.0f);
    processor.switchSlot();
    turn (id::width, 6.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::width), 0.5f);
    processor.undo(); // B's history starts at B's initial state
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 0.0f);

    processor.switchSlot();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 0.0f);
}

TEST_F (HistoryTest, LoadingAStateRestartsTheHistory)
{
    turn (id::depth, 18.0f);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    turn (id::depth, 30.0f);
    processor.undo();
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
    processor.redo(); // the redo of the state before the load is gone
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
    processor.undo(); // and so is everything before the load
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
}

TEST_F (HistoryTest, CopyToOtherSlotGivesItTheLiveStateAsItsOnlyEntry)
{
    turn (id::depth, 18.0f);
    processor.copySlotToOther();
    processor.switchSlot();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), 18.0f);
}

// Each gesture stores a whole state: a slot keeps its last steps only, and the oldest go first.
TEST_F (HistoryTest, EachSlotKeepsItsLastHundredStepsAndDropsTheOldest)
{
    constexpr int turns = 150;
    auto depthOfTurn = [] (int k) { return 0.25f * (float) k; };
    for (int k = 1; k <= turns; ++k)
    {
        turnWithGesture (processor, id::depth, depthOfTurn (k));
        pumpMessages (1);
    }
    EXPECT_EQ (processor.getHistory().getNumUndoEntries(), Quillforge::HistoryManager::maxSteps + 1);

    for (int i = 0; i < turns + 10; ++i)
        processor.undo();
    EXPECT_FALSE (processor.getHistory().canUndo());
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), depthOfTurn (turns - (int) Quillforge::HistoryManager::maxSteps));
    for (int i = 0; i < turns + 10; ++i)
        processor.redo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::depth), depthOfTurn (turns));

    // The other slot's history is its own, and capped on its own.
    processor.switchSlot();
    turn (id::width, 4.0f);
    processor.undo();
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::width), 0.5f);
    processor.switchSlot();
    EXPECT_EQ (processor.getHistory().getNumUndoEntries(), Quillforge::HistoryManager::maxSteps + 1);
}
