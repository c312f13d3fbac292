/*
 * Builds a font from chained options and reads each value back, then starts a callback timer and
 * pumps the message loop by hand, so that its calls can arrive while the test itself waits.
 */
#include "Quillforge/Kit/Compat/JuceCompat.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include <gtest/gtest.h>

namespace
{
TEST (Compat, FontOptionsGiveTheFontTheyDescribe)
{
    const auto typeface = Quillforge::boldTextFont (10.0f).getTypefacePtr();
    const juce::Font font (
        Quillforge::Compat::FontOptions().withTypeface (typeface).withHeight (23.5f).withHorizontalScale (0.9f).withKerningFactor (0.04f));
    EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
    EXPECT_FLOAT_EQ (font.getHeight(), 23.5f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.9f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.04f);

    // Options are values: deriving one leaves the original as it was.
    const auto base = Quillforge::Compat::FontOptions().withHeight (12.0f);
    const auto taller = base.withHeight (30.0f);
    EXPECT_FLOAT_EQ (base.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (taller.getHeight(), 30.0f);
}

TEST (Compat, TimedCallbackCallsItsFunctionUntilStopped)
{
    int calls = 0;
    Quillforge::Compat::TimedCallback timer ([&calls] { ++calls; });
    timer.startTimer (1);
    EXPECT_TRUE (timer.isTimerRunning());
    // Waits in slices of 5 ms and leaves at the first call, so a slow machine gets up to about two
    // seconds.
    for (int i = 0; i < 400 && calls == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_GT (calls, 0);
    timer.stopTimer();
    EXPECT_FALSE (timer.isTimerRunning());
    const int stoppedAt = calls;
    // Pumps on after the stop, so that a call still arriving would be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (calls, stoppedAt);
}
} // namespace
