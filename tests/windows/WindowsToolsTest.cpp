// The Windows build's own proof, run under Wine: its offline renderer gives the Linux build's
// carved bass and window pictures, and file names outside the ANSI code page work for the bundle
// and the tools. The Linux reference is made by `make windows-reference`.
#include "Editor/Layout/DesignLayout.h"
#include "Editor/Window/UiSettings.h"
#include "Analysis/Statistics/DetectionStatistics.h"
#include "support/BuiltPaths.h"
#include "support/FileFixtures.h"
#include "support/PluginFormats.h"
#include "support/ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Thudlantern::Testing::runTool;

// The path is fixed when the tests are compiled, through a macro. The tests only read from this
// folder; what they make goes to scratch folders or the kept pictures.
const juce::File referenceFolder { juce::String (THUDLANTERN_LINUX_REFERENCE) };

// What `make windows-reference` gives the Linux renderer, and these tests the Windows one.
const juce::StringArray renderSettings { "--auto-root", "--set", "depth=12", "--set", "width=2", "--set", "release=120" };

juce::File reference (const char* name) { return referenceFolder.getChildFile (name); }

// Looks for the two input files only. A folder that has them but lacks bass-carved.wav or a
// picture passes here, and the test that needs the missing file then fails on its own assertion.
bool haveReference()
{
    return reference ("demo-bass.wav").existsAsFile() && reference ("demo-kick.wav").existsAsFile();
}

// Builds the part of the command line that the sound and picture tests share: the same two inputs
// and settings, then what the caller adds, such as the output path. A setting changed here without
// remaking the Linux reference would make the comparisons fail.
juce::StringArray renderCommand (const juce::StringArray& extra)
{
    juce::StringArray command { Thudlantern::Testing::Built::renderTool, "--bass", reference ("demo-bass.wav").getFullPathName(),
                                "--kick", reference ("demo-kick.wav").getFullPathName() };
    command.addArray (renderSettings);
    command.addArray (extra);
    return command;
}

// Gives null when the file can't be opened or no basic format recognises it, so callers assert on
// the result before using it. The reader belongs to the caller and outlives the format manager.
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

class WindowsTools : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests of this fixture can take
        // the two inputs as present.
        if (! haveReference())
            GTEST_SKIP() << "no Linux reference in " << referenceFolder.getFullPathName() << " (make windows-reference makes it)";
    }

    // GoogleTest builds a new fixture for each test, so no test sees files another one wrote.
    Thudlantern::Testing::TemporaryFolder scratchFolder { "windows-tools-" };
    juce::File folder() const { return scratchFolder.path; }
};

TEST_F (WindowsTools, RenderMatchesTheLinuxRender)
{
    const auto output = folder().getChildFile ("carved.wav");
    const auto run = runTool (renderCommand ({ "-o", output.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto windows = readerFor (output);
    auto linux = readerFor (reference ("bass-carved.wav"));
    ASSERT_NE (windows, nullptr);
    ASSERT_NE (linux, nullptr);
    // Both buffers below take the Windows length, and the loop uses one set of channel and sample
    // indexes for both, so the shapes must agree before any sample is read.
    ASSERT_EQ (windows->lengthInSamples, linux->lengthInSamples);
    ASSERT_EQ (windows->numChannels, linux->numChannels);
    ASSERT_EQ (windows->sampleRate, linux->sampleRate);

    const auto length = (int) windows->lengthInSamples;
    juce::AudioBuffer<float> a ((int) windows->numChannels, length), b ((int) linux->numChannels, length);
    ASSERT_TRUE (windows->read (&a, 0, length, 0, true, true));
    ASSERT_TRUE (linux->read (&b, 0, length, 0, true, true));

    double largest = 0.0;
    int differing = 0;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
        {
            // Subtracted as doubles, so the difference itself is not rounded to float.
            const auto difference = std::abs ((double) a.getSample (channel, i) - (double) b.getSample (channel, i));
            largest = juce::jmax (largest, difference);
            differing += difference > 0.0 ? 1 : 0;
        }
    // Recorded and printed before the limit is checked, so the figures show drift even while the
    // test passes.
    RecordProperty ("largest_difference", juce::String (largest, 10).toStdString());
    RecordProperty ("samples_differing", differing);
    std::printf ("Windows render vs Linux render: largest difference %.3g, %d of %d samples differ\n", largest, differing,
                 length * a.getNumChannels());
    // One step of a 24-bit sample is about 1.2e-7, so eight steps (9.5e-7) would pass and nine
    // (1.07e-6) would not. A single 16-bit step, about 3.1e-5, would fail.
    EXPECT_LE (largest, 1.0e-6);
}

// The window's pictures: the same embedded fonts and the same software renderer, so the same
// pixels but for the text's antialiasing, which the platform's font rasteriser does.
class WindowsScreenshots : public WindowsTools, public testing::WithParamInterface<int>
{
};

TEST_P (WindowsScreenshots, LookLikeTheLinuxOnes)
{
    const auto scale = GetParam();
    const juce::String name = scale == 1 ? "screenshot.png" : "screenshot@" + juce::String (scale) + "x.png";
    const auto picture = folder().getChildFile (name);
    const auto run = runTool (renderCommand ({ "-o", folder().getChildFile ("carved.wav").getFullPathName(), "--screenshot",
                                               picture.getFullPathName(), "--scale", juce::String (scale) }));
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Kept for a person to look at beside the Linux ones.
    const juce::File keep (juce::String (THUDLANTERN_WINDOWS_PICTURES));
    // Copied before anything is compared, so the picture is also there to look at when a check
    // below fails.
    keep.createDirectory();
    picture.copyFileTo (keep.getChildFile (name));

    const auto windows = juce::ImageFileFormat::loadFrom (picture);
    const auto linux = juce::ImageFileFormat::loadFrom (reference (name.toRawUTF8()));
    ASSERT_TRUE (windows.isValid());
    ASSERT_TRUE (linux.isValid()) << "no " << name << " in the reference";
    // The loop takes its range from the Windows picture and reads both bitmaps with it, so unequal
    // sizes must stop the test here.
    ASSERT_EQ (windows.getBounds(), linux.getBounds());

    // The live spectra and the meters show the analysers' last frames, which depend on their
    // threads' timing: two Linux renders differ there too. Everything else is compared.
    namespace L = Thudlantern::Layout;
    // Takes a position in picture pixels and divides it by the scale, because the layout constants
    // are in design units. At scale 2, pixel column 301 has its centre at 301.5, which is 150.75
    // in the design.
    const auto live = [scale] (float x, float y)
    {
        const auto designX = x / (float) scale, designY = y / (float) scale;
        // The strip at the bottom of the glass is left out of the mask, so it is still compared.
        const bool plot = designX >= L::curveGlassLeft && designX <= L::curveGlassRight && designY >= L::curveGlassTop
                          && designY <= L::curveGlassBottom - L::curveStripHeight;
        // The mask ends where the button strip begins, so the buttons are still compared.
        const bool meters = designX >= L::statusRow.x && designX < L::buttonStrip.x && designY >= L::statusRow.y
                            && designY <= L::statusRow.bottom();
        return plot || meters;
    };

    const juce::Image::BitmapData pa (windows, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (linux, juce::Image::BitmapData::readOnly);
    double total = 0.0;
    int visiblyDifferent = 0, largest = 0, compared = 0;
    for (int y = 0; y < windows.getHeight(); ++y)
        for (int x = 0; x < windows.getWidth(); ++x)
        {
            if (live ((float) x + 0.5f, (float) y + 0.5f))
                continue;
            ++compared;
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            // A pixel counts by its worst colour channel; alpha is not looked at. (10, 20, 30)
            // against (12, 20, 60) gives 30, which is over 24 and so visibly different.
            const int d = juce::jmax (std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                      std::abs (ca.getBlue() - cb.getBlue()));
            total += d;
            largest = juce::jmax (largest, d);
            visiblyDifferent += d > 24 ? 1 : 0;
        }
    // Only unmasked pixels are in the divisor; counting the masked ones would dilute both figures.
    const auto pixels = (double) compared;
    std::printf ("Windows %s vs Linux, outside the live displays: mean difference %.3f/255, largest %d/255, "
                 "%.3f %% of pixels differ by more than 24/255\n",
                 name.toRawUTF8(), total / pixels, largest, 100.0 * visiblyDifferent / pixels);
    // The mean catches a slight shift over the whole picture, the share below a strong change in a
    // small part. With 100000 pixels compared, 999 may differ visibly, and 1000 fail.
    EXPECT_LT (total / pixels, 1.0);
    EXPECT_LT (visiblyDifferent / pixels, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Scales, WindowsScreenshots, testing::Values (1, 2));

// A producer's folders are named in their own language.
const juce::String nonAscii = juce::String (juce::CharPointer_UTF8 ("B\xc3\xa4sse \xe2\x98\x83 \xe9\x9f\xb3"));

TEST_F (WindowsTools, RenderReadsAndWritesNonAsciiPaths)
{
    // The characters are in both the folder and the file names, so the tool meets them in its
    // arguments, when opening its inputs and when creating its output.
    const auto inputs = folder().getChildFile (nonAscii);
    ASSERT_TRUE (inputs.createDirectory());
    const auto bass = inputs.getChildFile ("bass " + nonAscii + ".wav");
    const auto kick = inputs.getChildFile ("kick " + nonAscii + ".wav");
    ASSERT_TRUE (reference ("demo-bass.wav").copyFileTo (bass));
    ASSERT_TRUE (reference ("demo-kick.wav").copyFileTo (kick));
    const auto output = inputs.getChildFile ("carved " + nonAscii + ".wav");

    const auto run = runTool ({ Thudlantern::Testing::Built::renderTool, "--bass", bass.getFullPathName(), "--kick",
                                kick.getFullPathName(), "-o", output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto written = readerFor (output);
    ASSERT_NE (written, nullptr);
    // The sound is not compared here; it is enough that the output can be read and holds samples.
    EXPECT_GT (written->lengthInSamples, 0);
}

// Not on the fixture, since it needs no Linux reference and should run without one.
TEST (WindowsBundle, LoadsFromANonAsciiFolder)
{
    // The loaded module keeps its file open until the framework shuts down, so the copy goes when
    // the test program ends.
    const Thudlantern::Testing::TemporaryFolder scratch { "windows-bundle-" };
    const auto folder = scratch.path.getChildFile (nonAscii);
    const auto bundle = folder.getChildFile ("Thudlantern.vst3");
    ASSERT_TRUE (folder.createDirectory());
    // A VST3 bundle is a folder, so the whole tree is copied.
    ASSERT_TRUE (juce::File (juce::String (Thudlantern::Testing::Built::vst3Bundle)).copyDirectoryTo (bundle));

    // Found as a host finds it: by scanning the folder.
    const auto format = Thudlantern::Testing::makeHostFormat (Thudlantern::Testing::PluginFormat::vst3);
    const auto modules = format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    // The search is recursive and the bundle is itself a tree, yet it must be reported as one
    // module.
    ASSERT_EQ (modules.size(), 1);
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, modules[0]);
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    // Declared after the format and the scratch folder, so the instance is destroyed before either
    // of them.
    auto instance = format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    // Comes before the buffer is made, because the input channel count read there depends on which
    // buses are enabled.
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (instance->getTotalNumInputChannels(), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    // No output is checked: the test asks that a block of the prepared size runs through.
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}

TEST (WindowsFiles, SettingsAndStatisticsLiveInTheUsersApplicationData)
{
    const juce::File appData (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}));
    ASSERT_TRUE (appData.isDirectory()) << appData.getFullPathName();
    // Holds at any depth below the folder and compares paths only, so neither file has to exist
    // yet.
    EXPECT_TRUE (Thudlantern::getSettingsFile().isAChildOf (appData)) << Thudlantern::getSettingsFile().getFullPathName();
    EXPECT_TRUE (Thudlantern::statisticsFile().isAChildOf (appData)) << Thudlantern::statisticsFile().getFullPathName();
}
} // namespace
