// The window the plug-in gives its host: opened, resized and closed, twice, while audio runs and
// with no audio at all. Needs a display (the suite runs under xvfb-run).
#include "ValidationSupport.h"

#if JUCE_LINUX
#include <dlfcn.h>
#include <unistd.h>
#endif

using namespace Thudlantern::Validation;

namespace
{
// A host installs its own X error handler; JUCE leaves that to the host when it runs inside one.
// Without a window manager (xvfb) some window properties JUCE asks for do not exist, which the
// default handler turns into an exit.
void ignoreXErrorsAsHostsDo()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
#endif
}

// Memory the process holds, in kB; -1 where it cannot be read.
long residentKb()
{
#if JUCE_LINUX
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
    if (fields.size() > 1)
        return (long) (fields[1].getLargeIntValue() * (juce::int64) sysconf (_SC_PAGESIZE) / 1024);
#endif
    return -1;
}

// The change gestures a host sees, so a window that closes mid-gesture shows.
struct OpenGestures : juce::AudioProcessorListener
{
    explicit OpenGestures (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~OpenGestures() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++open; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { --open; }
    juce::AudioProcessor& processor;
    std::atomic<int> open { 0 };
};

class EditorValidation : public testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_TRUE (plugin.available());
        ignoreXErrorsAsHostsDo();
    }

    // The plug-in with a stereo sidechain, prepared; null when it cannot be loaded or laid out.
    std::unique_ptr<juce::AudioProcessor> loadWithSidechain()
    {
        auto instance = plugin.load();
        if (instance == nullptr ||
            ! instance->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())))
            return {};
        instance->prepareToPlay (48000.0, 256);
        return instance;
    }

    // JUCE's own host window answers a resize of the plug-in's window with a call posted to
    // itself that it does not cancel when deleted: let such calls run first, as a host's event
    // loop does between a resize and a close.
    static void closeAsAHostDoes (std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        editor->setVisible (false);
        pumpMessages (100);
        pumpMessages (20);
        editor.reset();
    }

    // Whatever editor the plug-in returns, shown in a window of its own as a host shows it.
    void openResizeClose (juce::AudioProcessor& instance)
    {
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (instance.getActiveEditor(), editor.get());
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (60);
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);
            const auto width = editor->getWidth(), height = editor->getHeight();
            editor->setSize (width * 3 / 2, height * 3 / 2);
            pumpMessages (40);
            editor->setSize (width, height);
            pumpMessages (40);
            closeAsAHostDoes (editor);
            pumpMessages (40);
            EXPECT_EQ (instance.getActiveEditor(), nullptr);
        }
    }

    PluginUnderTest plugin { GetParam() };
};
} // namespace

TEST_P (EditorValidation, OpenedResizedAndClosedTwiceWhileProcessing)
{
    auto instance = loadWithSidechain();
    ASSERT_NE (instance, nullptr);
    AudioWatch watch (GetParam());
    watch.calibrate (*instance, 4, 256);
    {
        AudioThread audio (*instance, watch, 2, 2, 256, Signals::noise (4), Signals::kick (48000.0));
        openResizeClose (*instance);
        audio.waitForBlocks (4);
    }
    watch.expectClean ("editor while processing");
}

TEST_P (EditorValidation, OpenedWithNoAudioRunning)
{
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    openResizeClose (*instance);
}

// A producer opens and closes the window again and again while the song plays: every window must
// go whole, with its timers, listeners and gestures, and the audio must never notice.
TEST_P (EditorValidation, OpensAndClosesFiftyTimesWhileProcessingAndLeavesNothingBehind)
{
    // JUCE 7.0.5's LV2 host embeds the plug-in's window in an XEmbedComponent that answers the
    // window's configure events with a call posted to itself and never cancels it: fifty closes in
    // a row sooner or later delete it with such a call pending, which crashes this test's own
    // hosting code, not the plug-in. The LV2 window is opened and closed above, twice per test.
    if (GetParam() == Target::lv2)
        GTEST_SKIP() << "JUCE's LV2 host cannot close fifty windows in a row safely";
    auto instance = loadWithSidechain();
    ASSERT_NE (instance, nullptr);
    AudioWatch watch (GetParam());
    watch.calibrate (*instance, 4, 256);
    OpenGestures gestures (*instance);
    long memoryAfterWarmUp = -1;
    {
        AudioThread audio (*instance, watch, 2, 2, 256, Signals::noise (7), Signals::kick (48000.0));
        for (int cycle = 0; cycle < 50; ++cycle)
        {
            SCOPED_TRACE ("cycle " + std::to_string (cycle));
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (30); // a few frames: timers, blanks and displays run
            closeAsAHostDoes (editor);
            pumpMessages (10);
            ASSERT_EQ (instance->getActiveEditor(), nullptr);
            if (cycle == 9)
                memoryAfterWarmUp = residentKb();
        }
        audio.waitForBlocks (4);
    }
    watch.expectClean ("fifty windows while processing");
    EXPECT_EQ (gestures.open.load(), 0) << "a window left a gesture open";
    // One window's panel picture at 2x alone is some 16 MB: forty kept windows would be hundreds.
    if (memoryAfterWarmUp > 0)
    {
        EXPECT_LT (residentKb() - memoryAfterWarmUp, 48L * 1024) << "the process grew by the last forty windows";
    }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Targets, EditorValidation, everyTarget(), targetName);
