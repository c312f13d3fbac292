#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Thudlantern::HostFuzz
{
// What one block carries on a bus. The non-finite and denormal kinds sprinkle such samples over
// noise, as a broken upstream plug-in would.
enum class Content
{
    silence,
    noise,
    fullScale,
    sine,
    kick,
    notANumber,
    infinity,
    denormal
};

// One processBlock call of the audio thread, with the automation the host delivers before it.
struct AudioBlock
{
    int numSamples = 0;
    Content main = Content::silence, sidechain = Content::silence;
    float mainLevel = 1.0f, sidechainLevel = 1.0f;
    std::uint64_t contentSeed = 0;
    bool hostBypassed = false;                     // a format's own bypass (processBlockBypassed)
    std::vector<std::pair<int, float>> automation; // parameter index, normalised value
    // The play head for this block.
    bool givesPosition = true, playing = true, givesTempo = true;
    double bpm = 120.0;
};

// A call into the processor from a host's thread or the message thread.
struct Call
{
    enum Kind
    {
        // Host thread or message thread.
        save,
        loadSaved,
        loadDamaged,
        // Host thread: lifecycle, only while the audio sits out.
        prepare,
        release,
        setLayout,
        enableSidechain,
        // Host thread: an edit from the host's own controller, bracketed by a gesture.
        hostEdit,
        // Message thread, as the editor makes them.
        switchSlot,
        copySlot,
        undo,
        redo,
        toggleMax,
        knobTurn,
        toggleBypass,
        toggleDelta,
        openDisplay,
        closeDisplay,
        openEditor,
        closeEditor,
        startDetection,
        toggleDetectionMode,
        rootFromFrequency,
        // Message thread: lets what is queued run.
        pump
    };

    Call() = default;
    explicit Call (Kind k) : kind (k) {}

    Kind kind = pump;
    int number = 0;            // a parameter index, a block size, a layout, a kind of damage, a chunk's pick
    double value = 0.0;        // a sample rate, a frequency
    std::uint64_t salt = 0;    // where a chunk is damaged
    std::vector<float> values; // normalised values of an edit or a knob turn, in order

    static const char* nameOf (Kind kind);
    std::string describe() const;
};

// The bus layouts a host may choose: main mono or stereo, the sidechain mono, stereo or off.
struct Layout
{
    int mainChannels = 2;
    int sidechainChannels = 2; // 0: the sidechain bus is disabled
};
Layout layoutNumber (int number);
constexpr int kLayouts = 6;

// What the planner knows of the instance, from the calls it planned alone (never from what
// happened), so that a seed plans the same steps on any machine.
struct SessionModel
{
    bool prepared = false;
    double sampleRate = 48000.0;
    int maximumBlock = 512;
    Layout layout;
    bool sidechainEnabled = true;
    int displaysOpen = 0; // opened by the fuzzer itself, besides an editor's own
    bool editorOpen = false;
    int savesSoFar = 0;

    bool anyDisplay() const { return displaysOpen > 0 || editorOpen; }
};

struct StepPlan
{
    std::vector<AudioBlock> audio; // empty while the audio sits out
    // The host's own threads: one that also prepares and releases, and another one (its window's,
    // or a worker's) that edits, saves and loads meanwhile; and the message thread.
    std::vector<Call> host, otherHost, message;
    // The host tears the instance down at the end of the step, on its thread or on the message
    // thread, after closing what the message thread had open; a new instance follows.
    enum class Ending
    {
        none,
        destroyOnHostThread,
        destroyOnMessageThread
    } ending = Ending::none;
    bool reopenWithLastState = false; // the new instance loads the last chunk, as a project reopens
    // While it waits for a host thread that prepares and releases, the message thread does its own
    // work as often as it can, so that a tick or a display meets a prepare or a release halfway.
    enum class Busy
    {
        no,
        ticking,   // the ticker's work, as if its timer fired again and again
        displaying // displays opened and closed
    } busy = Busy::no;
};

StepPlan planStep (std::uint64_t seed, std::uint64_t step, SessionModel& model, int numParameters);

// The parameters (by host index) that change the bell's shape at once: its frequency, width and
// slope have no smoothing, and depth only the gain's millisecond. The rest reach the carve through
// ramps or not at all.
bool reshapesTheCarve (int parameterIndex);

// Whether a step falls in one of the calm stretches, a few seconds in every few thousand steps in
// which nothing reshapes the carve: the listening a user does between edits, over which the
// output must keep its steady bound.
bool isCalm (std::uint64_t step);
} // namespace Thudlantern::HostFuzz
