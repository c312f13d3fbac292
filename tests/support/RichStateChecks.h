/*
 * Compares a loaded processor with the RichState constants, in the order slot B's parameters, the
 * sub detection, the kick snapshot and then slot A's depth, and ends by switching back to slot B;
 * a failed ASSERT returns before those switches.
 */
#pragma once

#include "support/StateFixtures.h"

#include <gtest/gtest.h>

namespace Thudlantern::Testing
{
// Everything `RichState::build` left in a processor, as a fresh instance must show it after a load.
inline void expectRichState (ThudlanternProcessor& p)
{
    using R = RichState;
    EXPECT_FALSE (p.isSlotAActive());
    EXPECT_FLOAT_EQ (plainValue (p, ParamIds::depth), R::depth);
    EXPECT_FLOAT_EQ (plainValue (p, ParamIds::width), R::width);
    EXPECT_FLOAT_EQ (plainValue (p, ParamIds::root), (float) R::root);
    EXPECT_FLOAT_EQ (plainValue (p, ParamIds::oct), (float) R::oct);
    EXPECT_NEAR (plainValue (p, ParamIds::tune), R::tune, 1e-3f);

    const auto sub = p.getPositions().loadPosition (DetectionModes::sub);
    EXPECT_TRUE (sub.hasPosition);
    EXPECT_EQ (sub.rootIndex, R::root);
    EXPECT_EQ (sub.octIndex, R::oct);
    // The 90 must equal the confidence RichState::build passes, because the status text opens with
    // it: "90% SURE KICK ROOT = ".
    EXPECT_EQ (sub.statusText, foundRoot (R::root, R::oct, R::tune, 90).statusText);

    ASSERT_TRUE (p.getRootCalibrator().waitForWorker (5000));
    const auto& snapshot = p.getRootCalibrator().getSnapshots().stateSnapshots.acquire();
    ASSERT_TRUE (snapshot.valid);
    const auto expected = rampSnapshot();
    EXPECT_FLOAT_EQ (snapshot.peak, expected.peak);
    // Each ramp bin has its own value, so a sample every 97 bins still exposes shifted or rescaled
    // data.
    for (int i = 0; i < kDisplayPoints; i += 97)
        EXPECT_NEAR (snapshot.bins[i], expected.bins[i], 1e-6f) << "bin " << i;

    // Slot A kept its own values under slot B.
    p.switchSlot();
    pumpMessages();
    EXPECT_TRUE (p.isSlotAActive());
    EXPECT_FLOAT_EQ (plainValue (p, ParamIds::depth), R::slotADepth);
    p.switchSlot();
    pumpMessages();
}
} // namespace Thudlantern::Testing
