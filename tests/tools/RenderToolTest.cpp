// Runs the built thudlantern-render as a user would and checks what it says and writes.
#include "support/BuiltPaths.h"
#include "support/FileFixtures.h"
#include "support/StateFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The tool's path goes first and the arguments follow as a list, so no shell splits a path that
// holds a space. Both output streams come back as one text. A tool that could not be started, or
// did not finish in time, gives exit code -1, which also differs from 0: a test of a refusal
// therefore has to look at the message as well as the code.
Thudlantern::Testing::ToolRun runRender (const juce::StringArray& args)
{
    juce::StringArray command { Thudlantern::Testing::Built::renderTool };
    command.addArray (args);
    return Thudlantern::Testing::runTool (command);
}

// The result of the load is dropped, so a missing file gives an empty block and two missing files
// would compare as equal. Compare files that the test has written itself, or whose run was first
// checked to have ended with 0.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Writes the same sine, peaking at 0.5, to every channel as 24-bit WAV. The default half second at
// 48000 Hz is 24000 frames, the length that the resampling test expects of its output. The
// function returns void because gtest's ASSERT macros need that; a failed one leaves this
// function, not the test that called it.
void writeSine (const juce::File& file, int channels, double sampleRate, float hz, double seconds = 0.5)
{
    juce::AudioBuffer<float> buffer (channels, (int) (sampleRate * seconds));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (6.2831853f * hz * (float) i / (float) sampleRate));
    juce::WavAudioFormat wav;
    // A JUCE file stream opened on an existing file starts at its end, so without this the new
    // audio would be added after the old bytes.
    file.deleteFile();
    // The writer takes over the released stream. The file is complete once the writer is destroyed
    // at the end of this function, so callers may read or copy it straight after the call.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), sampleRate, (unsigned) channels, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Gives a test its own folder of small inputs: good audio, a kick at another rate, audio with too
// many channels, a text file under an audio name, and files that a run must not touch. Tests run
// the tool on these paths and then read back its output, reports and states. gtest builds a new
// fixture for every test, so a file left by one test is not seen by the next.
class RenderToolTest : public ::testing::Test
{
protected:
    // The folder has to exist before the first file is written. The two "keep me" files are not
    // valid audio or pictures, so a test can tell by their text whether a run replaced them.
    void SetUp() override
    {
        dir.createDirectory();
        writeSine (bass, 2, 48000.0, 55.0f);
        writeSine (kick, 1, 48000.0, 60.0f);
        writeSine (kick44, 1, 44100.0, 60.0f);
        writeSine (threeChannels, 3, 48000.0, 55.0f);
        notAudio.replaceWithText ("this is not audio");
        existing.replaceWithText ("keep me");
        existingPng.replaceWithText ("keep me");
        bass.copyFileTo (bassPng); // audio under a picture's name: readable by content
    }
    // gtest calls this after a failed ASSERT too, so the folder goes even when a test stops
    // halfway.
    void TearDown() override { dir.deleteRecursively(); }

    juce::String path (const juce::File& f) const { return f.getFullPathName(); }

    // A kick whose pitch sweeps down into an A1 tail, on every beat.
    juce::File writeA1Kick()
    {
        // Two seconds at this rate are 96000 samples, and a beat lasts 0.5 s, so the file holds
        // four identical kicks.
        const double rate = 48000.0;
        juce::AudioBuffer<float> kickBuffer (1, (int) rate * 2);
        for (int i = 0; i < kickBuffer.getNumSamples(); ++i)
        {
            // Time since the current beat began: sample 36000 is at 0.75 s, which gives t = 0.25
            // in the second beat.
            const double t = std::fmod (i / rate, 0.5);
            // The phase is the integral of a frequency of 55 + 110 * exp(-t / 0.02) Hz. A beat
            // starts at 165 Hz and is down to about 55.7 Hz after 0.1 s, so nearly all of it rings
            // at A1, 55 Hz. Multiplying a changing frequency by t instead would give a different
            // sweep.
            const double phase = 6.283185307179586 * (55.0 * t + 110.0 * 0.02 * (1.0 - std::exp (-t / 0.02)));
            // The level falls from 0.8 to about 0.19 by the end of a beat, so the tail is still
            // loud enough to carry the root when the next kick starts.
            kickBuffer.setSample (0, i, (float) (0.8 * std::sin (phase) * std::exp (-t / 0.35)));
        }
        const auto kickFile = dir.getChildFile ("a1kick.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (kickFile.createOutputStream().release(), rate, 1, 24, {}, 0));
        // ADD_FAILURE stands here in place of an ASSERT because this function returns a value, and
        // gtest's fatal assertions compile only in functions that return void. The test goes on
        // with the file's path and is marked as failed.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (kickBuffer, 0, kickBuffer.getNumSamples()))
            ADD_FAILURE() << "cannot write " << path (kickFile);
        return kickFile;
    }

    // The random number keeps tests that run at the same time in separate folders.
    const juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("thudlantern-render-test-" + juce::String (juce::Random().nextInt64()));
    // These paths are built from `dir`, and members are initialised in the order of their
    // declaration, so `dir` has to stay above them.
    const juce::File bass = dir.getChildFile ("bass.wav"), kick = dir.getChildFile ("kick.wav"), kick44 = dir.getChildFile ("kick44.wav"),
                     threeChannels = dir.getChildFile ("three.wav"), notAudio = dir.getChildFile ("notaudio.wav"),
                     existing = dir.getChildFile ("existing.wav"), out = dir.getChildFile ("out.wav"),
                     existingPng = dir.getChildFile ("existing.png"), bassPng = dir.getChildFile ("bass.png");
};
} // namespace

// One table of bad command lines, all run against the same folder. A refusal has to fail, name its
// reason and print a single line, and the inputs and old files are compared with what they held
// before.
TEST_F (RenderToolTest, RefusesBadInputWithOneClearLineAndTouchesNothing)
{
    struct Case
    {
        const char* what;
        juce::StringArray args;
        // A piece of the expected complaint, looked for anywhere in the output, so the rest of the
        // wording may change freely.
        const char* message;
    };
    const auto b = path (bass), k = path (kick), o = path (out);
    // Rows that aim an output at an input add --force, which shows that permission to overwrite
    // does not extend to inputs; without it the complaint could be that the file already exists.
    // The row that plots over an input uses the bass copy named .png, because a plot path with
    // another ending is refused for its ending.
    const Case cases[] = {
        { "missing bass", { "--bass", path (dir.getChildFile ("nope.wav")), "--kick", k, "-o", o }, "bass file not found" },
        { "missing kick", { "--bass", b, "--kick", path (dir.getChildFile ("nope.wav")), "-o", o }, "kick file not found" },
        { "bass is a folder", { "--bass", path (dir), "--kick", k, "-o", o }, "bass file not found" },
        { "not audio", { "--bass", path (notAudio), "--kick", k, "-o", o }, "not in a supported audio format" },
        { "three channels", { "--bass", path (threeChannels), "--kick", k, "-o", o }, "has 3 channels" },
        { "output is the bass", { "--bass", b, "--kick", k, "-o", b, "--force" }, "must not be one of the input files" },
        { "output is the kick", { "--bass", b, "--kick", k, "-o", k, "--force" }, "must not be one of the input files" },
        { "existing output", { "--bass", b, "--kick", k, "-o", path (existing) }, "already exists" },
        { "output format", { "--bass", b, "--kick", k, "-o", path (dir.getChildFile ("out.mp3")) }, "output format not supported" },
        { "unknown parameter", { "--bass", b, "--kick", k, "-o", o, "--set", "loudness=3" }, "unknown parameter" },
        { "unparsable value", { "--bass", b, "--kick", k, "-o", o, "--set", "depth=deep" }, "cannot read" },
        { "unknown note", { "--bass", b, "--kick", k, "-o", o, "--set", "root=H" }, "cannot read" },
        { "bad block size", { "--bass", b, "--kick", k, "-o", o, "--block", "0" }, "--block" },
        { "unknown detection mode", { "--bass", b, "--kick", k, "-o", o, "--detection", "kick" }, "sub or punch" },
        { "missing output", { "--bass", b, "--kick", k }, "missing -o" },
        { "missing state",
          { "--bass", b, "--kick", k, "-o", o, "--state", path (dir.getChildFile ("nope.state")) },
          "state file not found" },
        { "state is a folder", { "--bass", b, "--kick", k, "-o", o, "--state", path (dir) }, "state file is a folder" },
        { "state is audio", { "--bass", b, "--kick", k, "-o", o, "--state", b }, "not a saved Thudlantern state" },
        { "state is text", { "--bass", b, "--kick", k, "-o", o, "--state", path (notAudio) }, "not a saved Thudlantern state" },
        { "state saved over the bass",
          { "--bass", b, "--kick", k, "-o", o, "--save-state", b, "--force" },
          "must not be one of the input files" },
        { "state saved over the output",
          { "--bass", b, "--kick", k, "-o", o, "--save-state", o, "--force" },
          "must not overwrite another output" },
        { "state saved over a file", { "--bass", b, "--kick", k, "-o", o, "--save-state", path (existing) }, "already exists" },
        { "detection state over the kick",
          { "--detect-root", "--kick", k, "--save-state", k, "--force" },
          "must not be one of the input files" },
        { "plot over an input",
          { "--bass", path (bassPng), "--kick", k, "-o", o, "--plot", path (bassPng), "--force" },
          "must not be one of the input files" },
        { "plot over the report",
          { "--bass", b, "--kick", k, "-o", o, "--report", path (dir.getChildFile ("r.png")), "--plot", path (dir.getChildFile ("r.png")) },
          "must not overwrite another output" },
        { "plot over a file", { "--bass", b, "--kick", k, "-o", o, "--plot", path (existingPng) }, "already exists" },
        { "plot that is no PNG", { "--bass", b, "--kick", k, "-o", o, "--plot", path (dir.getChildFile ("p.jpg")) }, "ending in .png" },
        { "plot of a delta", { "--bass", b, "--kick", k, "-o", o, "--plot", path (dir.getChildFile ("p.png")), "--delta" }, "--delta" },
        { "plot of a detection", { "--detect-root", "--kick", k, "--plot", path (dir.getChildFile ("p.png")) }, "--detect-root" },
        { "plot scale",
          { "--bass", b, "--kick", k, "-o", o, "--plot", path (dir.getChildFile ("p.png")), "--plot-scale", "8" },
          "--plot-scale" },
    };
    // Rows in the table aim an output at both of these files, so their bytes are kept here for
    // comparison after the last case.
    const auto bassBefore = contentsOf (bass);
    const auto bassPngBefore = contentsOf (bassPng);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runRender (c.args);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        // Trimming first takes off the final line break, so a newline found here means a second
        // line of text.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "more than one line: " << result.output;
        // Checked after every case, since an output left behind by one row would give later rows
        // that write to the same path another reason to be refused.
        EXPECT_FALSE (out.exists());
    }
    EXPECT_EQ (contentsOf (bass), bassBefore);
    EXPECT_EQ (contentsOf (bassPng), bassPngBefore);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    EXPECT_EQ (existingPng.loadFileAsString(), "keep me");
    // Three rows name this plot and are refused because of another option, so it must not exist
    // after any of them.
    EXPECT_FALSE (dir.getChildFile ("p.png").exists());
}

// The demo's render drawn at 1x and 2x: a picture of the promised size with a mark for every kick
// hit the render counted.
TEST_F (RenderToolTest, PlotsTheDemoRenderWithEveryKickHit)
{
    auto gen = Thudlantern::Testing::runTool ({ Thudlantern::Testing::Built::demoGenTool, "--out", path (dir) });
    ASSERT_EQ (gen.exitCode, 0) << gen.output;

    // Both sizes write the same out.wav, which is why the command carries --force; the plots have
    // a name for each scale.
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        const auto plot = dir.getChildFile ("plot" + juce::String (scale) + ".png");
        const auto result = runRender ({ "--bass", path (dir.getChildFile ("demo-bass.wav")), "--kick",
                                         path (dir.getChildFile ("demo-kick.wav")), "-o", path (out), "--force", "--auto-root", "--set",
                                         "depth=12", "--plot", path (plot), "--plot-scale", juce::String (scale) });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // A missing count reads as 0, and the check below stops there. Otherwise a row without any
        // orange would match a count of 0 and the test would pass on an empty panel.
        const int hits = result.output.fromFirstOccurrenceOf ("kick hits: ", false, false).getIntValue();
        ASSERT_GT (hits, 0) << result.output;

        // A file that cannot be decoded gives an invalid image, so the test stops before it reads
        // sizes and pixels.
        const auto image = juce::ImageFileFormat::loadFrom (plot);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1000 * scale);
        EXPECT_EQ (image.getHeight(), 700 * scale);

        // The hit lines cross the top of the carve panel: one orange run each along a row there.
        const auto orange = [] (juce::Colour c)
        { return c.getRed() > 60 && c.getRed() > c.getGreen() + 20 && c.getGreen() > c.getBlue() + 5; };
        bool rowWithEveryHit = false;
        // The rows are given for 1x and multiplied: 120 to 135 at 1x, 240 to 271 at 2x. One row
        // with the right number of runs is enough, because other drawing may add a run to a row or
        // join two of them.
        for (int y = 120 * scale; y < 136 * scale && ! rowWithEveryHit; ++y)
        {
            int runs = 0;
            // A run is counted at its left edge, where a pixel is orange and the one before it is
            // not, so a line two pixels wide still counts once. The scan starts at column 1
            // because it looks one pixel to the left.
            for (int x = 1; x < image.getWidth(); ++x)
                runs += orange (image.getPixelAt (x, y)) && ! orange (image.getPixelAt (x - 1, y)) ? 1 : 0;
            rowWithEveryHit = runs == hits;
        }
        EXPECT_TRUE (rowWithEveryHit) << hits << " hits";
    }
}

// The demo kick generated at each rate (not resampled) is detected as the same root at all of
// them, through the real processor and calibrator at that rate.
TEST_F (RenderToolTest, DetectsTheSameDemoRootAtEveryRate)
{
    // What the tool reports for one rate. The status is compared between rates and not with a
    // fixed value.
    struct Detection
    {
        int status = -1;
        juce::String note;
        double frequency = 0.0;
    };
    // Generates the demo at one rate, confirms the rate in the file, and has the tool detect its
    // root. It returns a value, so it uses EXPECT and carries on after a failure; a report that
    // cannot be read then gives an empty note, which fails the caller's comparison with A1.
    const auto detectAt = [this] (const char* rate)
    {
        const auto folder = dir.getChildFile (juce::String ("rate-") + rate);
        const auto gen =
            Thudlantern::Testing::runTool ({ Thudlantern::Testing::Built::demoGenTool, "--out", path (folder), "--rate", rate });
        EXPECT_EQ (gen.exitCode, 0) << gen.output;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.getChildFile ("demo-kick.wav")));
        // Confirms that the generator really wrote this rate; a file that cannot be opened counts
        // as 0 and fails too.
        EXPECT_EQ (reader != nullptr ? reader->sampleRate : 0.0, juce::String (rate).getDoubleValue());

        const auto report = folder.getChildFile ("root.json");
        const auto result =
            runRender ({ "--detect-root", "--kick", path (folder.getChildFile ("demo-kick.wav")), "--report", path (report) });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        const auto json = juce::JSON::parse (report);
        return Detection { (int) json["status"], json["note"].toString(), (double) json["frequency"] };
    };

    const auto reference = detectAt ("48000");
    // The loop below compares with this result, so it has to be a real detection first: empty
    // notes would equal one another.
    ASSERT_EQ (reference.note, "A1");

    for (const auto* rate : { "44100", "88200", "96000", "192000", "384000" })
    {
        SCOPED_TRACE (rate);
        const auto detection = detectAt (rate);
        EXPECT_EQ (detection.status, reference.status);
        EXPECT_EQ (detection.note, reference.note);
        // The distance in cents, hundredths of a semitone. With a reference of 55 Hz, 55.1 Hz is
        // about 3.1 cents away and passes, while 55.2 Hz is about 6.3 cents away and fails.
        EXPECT_NEAR (1200.0 * std::log2 (detection.frequency / reference.frequency), 0.0, 5.0);
    }

    // Rates no host runs at are refused with one line, and nothing is written.
    for (const auto* rate : { "0", "7999", "768001", "-48000", "fast", "96k" })
    {
        SCOPED_TRACE (rate);
        const auto folder = dir.getChildFile ("refused");
        const auto gen =
            Thudlantern::Testing::runTool ({ Thudlantern::Testing::Built::demoGenTool, "--out", path (folder), "--rate", rate });
        // The exact code matters here: -1, for a tool that did not start, would pass a mere test
        // for failure. "96k" starts with a good number and is refused all the same, so the whole
        // text has to be a number.
        EXPECT_EQ (gen.exitCode, 2) << gen.output;
        EXPECT_TRUE (gen.output.contains ("--rate")) << gen.output;
        EXPECT_EQ (gen.output.trim().indexOfChar ('\n'), -1) << gen.output;
        EXPECT_FALSE (folder.exists());
    }
}

// The bass sets the format of the output: half a second at 48000 Hz in two channels gives 24000
// frames, although the kick is mono and at 44100 Hz. The target starts as a text file, so reading
// it back as audio also proves that --force replaced it.
TEST_F (RenderToolTest, RendersResamplesTheKickAndReplacesOnlyWithForce)
{
    auto result = runRender ({ "--bass", path (bass), "--kick", path (kick44), "-o", path (existing), "--force", "--set", "root=A", "--set",
                               "oct=1", "--set", "hpf=off", "--set", "releaseSync=1", "--set", "releaseSyncDivision=1/8D", "--report",
                               path (dir.getChildFile ("r.json")) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("resampling the kick from 44100 Hz")) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (existing));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 24000);

    const auto report = juce::JSON::parse (dir.getChildFile ("r.json"));
    EXPECT_EQ (report["parameters"]["root"].toString(), "A");
    EXPECT_EQ (report["parameters"]["releaseSyncDivision"].toString(), "1/8D");
    EXPECT_EQ ((int) report["sidechain"]["channels"], 1);
}

// Goes from the detection alone, through a render that uses the detected root by itself, to the
// punch mode, with one kick whose root is known from how it was made.
TEST_F (RenderToolTest, DetectsTheKickRootAndCarvesThereWithAutoRoot)
{
    const auto kickFile = writeA1Kick();

    const auto report = dir.getChildFile ("root.json");
    auto result = runRender ({ "--detect-root", "--kick", path (kickFile), "--report", path (report) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("% SURE KICK ROOT = A1")) << result.output;
    const auto json = juce::JSON::parse (report);
    EXPECT_EQ (json["note"].toString(), "A1");
    // The tolerance stays within A1: halfway to the neighbouring semitones lies about 1.57 Hz
    // below 55 Hz and 1.61 Hz above it.
    EXPECT_NEAR ((double) json["frequency"], 55.0, 1.5);
    EXPECT_TRUE ((int) json["status"] == 0 || (int) json["status"] == 1);

    result = runRender ({ "--bass", path (bass), "--kick", path (kickFile), "-o", path (out), "--auto-root", "--set", "depth=12",
                          "--report", path (dir.getChildFile ("render.json")) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto renderReport = juce::JSON::parse (dir.getChildFile ("render.json"));
    // No root or octave was given on the command line, so these values can come from the detection
    // that --auto-root ran.
    EXPECT_EQ (renderReport["parameters"]["root"].toString(), "A");
    EXPECT_EQ (renderReport["parameters"]["oct"].toString(), "1");

    result = runRender ({ "--detect-root" });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("--detect-root needs --kick FILE")) << result.output;

    // In punch mode the detection carves at the punch, not at the root.
    const auto punchReport = dir.getChildFile ("punch.json");
    result = runRender ({ "--detect-root", "--detection", "punch", "--kick", path (kickFile), "--report", path (punchReport) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto punchJson = juce::JSON::parse (punchReport);
    // The kick starts at 165 Hz and sweeps down, so its punch has another note than its tail. The
    // note at the top of the report has to be the one in its punch section.
    EXPECT_NE (punchJson["note"].toString(), "A1");
    EXPECT_EQ (punchJson["note"].toString(), punchJson["punch"]["note"].toString());
}

// A detection kept in a state file, and a render reproduced from the state it saved.
TEST_F (RenderToolTest, SavedStatesKeepADetectionAndReproduceARender)
{
    const auto kickFile = writeA1Kick();
    const auto detected = dir.getChildFile ("detected.state");
    auto result = runRender ({ "--detect-root", "--kick", path (kickFile), "--save-state", path (detected) });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    {
        juce::MemoryBlock chunk;
        ASSERT_TRUE (detected.loadFileAsData (chunk));
        ThudlanternProcessor loaded;
        loaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // The saved chunk is loaded into a processor in this process, which shows that the tool's
        // state file is what the plug-in itself reads back.
        const auto sub = loaded.getPositions().loadPosition (Thudlantern::DetectionModes::sub);
        EXPECT_TRUE (sub.hasPosition);
        EXPECT_EQ (Thudlantern::noteText (sub.rootIndex, sub.octIndex), "A1");
        EXPECT_TRUE (sub.statusText.contains ("SURE KICK ROOT = A1")) << sub.statusText;
        // The calibrator has a worker thread, so the snapshot is read after waiting for it, for 5
        // seconds at most; reading earlier could find no valid snapshot yet.
        ASSERT_TRUE (loaded.getRootCalibrator().waitForWorker (5000));
        EXPECT_TRUE (loaded.getRootCalibrator().getSnapshots().stateSnapshots.acquire().valid);
    }

    const auto rendered = dir.getChildFile ("rendered.state");
    const auto first = dir.getChildFile ("first.wav"), again = dir.getChildFile ("again.wav"), detectedHere = dir.getChildFile ("auto.wav");
    // Starts from the detected state and adds a depth, then saves both. The next run can therefore
    // load that state without any --set, and the third run detects the root again by itself. All
    // three should carve alike.
    result = runRender ({ "--bass", path (bass), "--kick", path (kickFile), "-o", path (first), "--state", path (detected), "--set",
                          "depth=12", "--save-state", path (rendered) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    result = runRender ({ "--bass", path (bass), "--kick", path (kickFile), "-o", path (again), "--state", path (rendered) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    result =
        runRender ({ "--bass", path (bass), "--kick", path (kickFile), "-o", path (detectedHere), "--auto-root", "--set", "depth=12" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Whole files are compared, header included, so a single differing sample fails.
    EXPECT_EQ (contentsOf (again), contentsOf (first));
    EXPECT_EQ (contentsOf (detectedHere), contentsOf (first));
    EXPECT_NE (contentsOf (first), contentsOf (bass)); // the carve did something
}

// A new root resets tune, but what the user typed is what the render uses, in any order.
TEST_F (RenderToolTest, ExplicitSettingsWinWhateverTheirOrder)
{
    // Tune comes before the root in two of the orders, where a reset applied as the root is set
    // would lose the typed 0.5, and after it in the other.
    const juce::StringArray orders[] = { { "tune=0.5", "root=A" }, { "root=A", "tune=0.5" }, { "tune=0.5", "oct=3", "root=A" } };
    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.joinIntoString (" "));
        const auto state = dir.getChildFile ("order.state");
        juce::StringArray args { "--bass", path (bass), "--kick", path (kick), "-o", path (out), "--force", "--save-state", path (state) };
        for (const auto& setting : order)
            args.addArray ({ "--set", setting });
        const auto result = runRender (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::MemoryBlock chunk;
        ASSERT_TRUE (state.loadFileAsData (chunk));
        ThudlanternProcessor loaded;
        loaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FLOAT_EQ (Thudlantern::Testing::plainValue (loaded, Thudlantern::ParamIds::tune), 0.5f);
        // Notes are numbered in semitones from C as 0, which makes A number 9.
        EXPECT_FLOAT_EQ (Thudlantern::Testing::plainValue (loaded, Thudlantern::ParamIds::root), 9.0f);
        // Removed so that the next order cannot load this state in place of its own.
        state.deleteFile();
    }
}

// A write that fails with --force (here the tool may write files of a few kilobytes at most, as on
// a disk that is full) leaves the old file as it was, says so in one line and fails, and leaves no
// temporary beside it. A short audio file's encoded bytes all fit the framework's stream buffer,
// whose final write out was never checked.
TEST_F (RenderToolTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    // 0.05 s is 2400 frames, or 14400 bytes in stereo at 24 bits. That is above the 8192 bytes
    // that the audio row allows, and so would be the 9600 bytes of the same sound at 16 bits.
    const auto shortBass = dir.getChildFile ("short.wav");
    writeSine (shortBass, 2, 48000.0, 55.0f, 0.05);
    const auto kickFile = path (writeA1Kick());
    struct Case
    {
        const char* what;
        // Has to name the same file as the path in `args`: the loop fills this file first and
        // checks it afterwards.
        const char* target;
        juce::StringArray args;
        // At 0 the first byte written to a file already fails, which suits the small report and
        // state. The limit covers files and not pipes, so the tool can still print its complaint.
        int limitBlocks; // of 512 bytes
    };
    const Case cases[] = {
        { "audio output",
          "old.wav",
          { "--bass", path (shortBass), "--kick", path (kick), "-o", path (dir.getChildFile ("old.wav")), "--force" },
          16 },
        { "report", "old.json", { "--detect-root", "--kick", kickFile, "--report", path (dir.getChildFile ("old.json")), "--force" }, 0 },
        { "saved state",
          "old.state",
          { "--detect-root", "--kick", kickFile, "--save-state", path (dir.getChildFile ("old.state")), "--force" },
          0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = dir.getChildFile (c.target);
        ASSERT_TRUE (target.replaceWithText ("keep me"));
        // Taken after the old file is in place, so the same list is expected once the run has
        // failed.
        const auto before = Thudlantern::Testing::namesIn (dir);

        // A write past the limit raises a signal that would kill the tool; the empty trap ignores
        // it, and an ignored signal stays ignored across exec, so the write returns an error that
        // the tool can report. The tool's path becomes $0 and its arguments "$@", and exec puts
        // the tool in the shell's place, so the exit code is the tool's own.
        juce::StringArray command { "/bin/sh", "-c", "ulimit -f " + juce::String (c.limitBlocks) + " && trap '' XFSZ && exec \"$0\" \"$@\"",
                                    Thudlantern::Testing::Built::renderTool };
        command.addArray (c.args);
        const auto result = Thudlantern::Testing::runTool (command);

        EXPECT_NE (result.exitCode, 0) << result.output;
        // One line of complaint among what the run printed on its standard output.
        juce::StringArray complaints;
        // The detection prints results of its own as well, so just the lines that begin with the
        // tool's name are counted.
        for (const auto& line : juce::StringArray::fromLines (result.output))
            if (line.startsWith ("thudlantern-render: "))
                complaints.add (line);
        EXPECT_EQ (complaints.size(), 1) << result.output;
        EXPECT_TRUE (complaints[0].endsWith ("(the old file is kept): " + path (target))) << result.output;
        EXPECT_EQ (target.loadFileAsString(), "keep me");
        // Comparing the full list of names catches a temporary file under any name, as well as a
        // file that has vanished.
        EXPECT_EQ (Thudlantern::Testing::namesIn (dir), before);
    }
}
