/*
 * Max mode is on while depth, width and slope all stand at their maxima of 40, 8 and 100, whether
 * drags, a toggle or a loaded state put them there. Turning it on remembers an earlier value for
 * each knob, and toggling it off brings those back. The tests pump the message queue after changes
 * so that asynchronous work is done before they check.
 */
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
// A drag as the editor makes it: several values inside one gesture.
void drag (ThudlanternProcessor& p, const char* parameterId, std::initializer_list<float> plainValues)
{
    auto* parameter = p.getParameterTree().getParameter (parameterId);
    parameter->beginChangeGesture();
    // Plain values are normalised first because the host call takes 0 to 1. Every value is sent
    // between one begin and one end, so the whole drag is a single gesture.
    for (auto value : plainValues)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    pumpMessages();
}
} // namespace

TEST (MaxMode, DraggingAllThreeToTheirMaximaTurnsItOnAndTogglingRestoresTheLastValuesBefore)
{
    ThudlanternProcessor p;
    drag (p, id::depth, { 10.0f, 30.0f, 40.0f });
    drag (p, id::width, { 2.0f, 7.0f, 8.0f });
    EXPECT_FALSE (p.isMaxEnabled());
    drag (p, id::slope, { 20.0f, 60.0f, 100.0f });
    EXPECT_TRUE (p.isMaxEnabled());
    EXPECT_TRUE ((bool) p.getParameterTree().state.getProperty (keys::maxEnabled));

    p.toggleMax();
    pumpMessages();
    EXPECT_FALSE (p.isMaxEnabled());
    // The remembered value is the last one below the maximum within the drag, 30 out of 10, 30,
    // 40, and not the 0 from before the gesture.
    EXPECT_FLOAT_EQ (plainValue (p, id::depth), 30.0f);
    EXPECT_FLOAT_EQ (plainValue (p, id::width), 7.0f);
    EXPECT_FLOAT_EQ (plainValue (p, id::slope), 60.0f);

    // Toggled on again, then one knob moved away: max mode ends by itself.
    p.toggleMax();
    pumpMessages();
    EXPECT_TRUE (p.isMaxEnabled());
    EXPECT_FLOAT_EQ (plainValue (p, id::depth), 40.0f);
    drag (p, id::width, { 5.0f });
    EXPECT_FALSE (p.isMaxEnabled());
    EXPECT_FALSE ((bool) p.getParameterTree().state.getProperty (keys::maxEnabled));
}

TEST (MaxMode, TogglingIsOneUndoStep)
{
    ThudlanternProcessor p;
    drag (p, id::depth, { 12.0f });
    // Three parameters and the mode flag change together, yet one undo must take back all of them.
    p.toggleMax();
    pumpMessages();
    p.undo();
    EXPECT_FALSE (p.isMaxEnabled());
    EXPECT_FLOAT_EQ (plainValue (p, id::depth), 12.0f);
    p.redo();
    EXPECT_TRUE (p.isMaxEnabled());
    EXPECT_FLOAT_EQ (plainValue (p, id::depth), 40.0f);
}

TEST (MaxMode, StateFromBeforeMaxPropertiesAtTheMaximaLoadsInMaxMode)
{
    ThudlanternProcessor old;
    setPlain (old, id::depth, 40.0f);
    setPlain (old, id::width, 8.0f);
    setPlain (old, id::slope, 100.0f);
    pumpMessages();
    juce::MemoryBlock chunk;
    old.getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    // Without these attributes the loader has only the three values from which to infer the mode.
    for (auto* key : { keys::maxEnabled, keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax })
        xml->removeAttribute (key);
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

    ThudlanternProcessor loaded;
    loaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
    EXPECT_TRUE (loaded.isMaxEnabled());
    loaded.toggleMax();
    pumpMessages();
    // With no remembered values in the state, toggling off falls back to the parameter defaults.
    EXPECT_FLOAT_EQ (plainValue (loaded, id::depth), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::width), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (loaded, id::slope), 0.0f);
}
