#pragma once

#include "Quillforge/Runtime/Timing/Clock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace Quillforge
{
// The photographic front panel behind the controls, at any window size. The pictures are decoded
// on a thread of their own; while the window is being resized the nearest picture is drawn with a
// quick scale, and 150 ms after the size settles it is rescaled once at full quality and then drawn
// 1:1 from that copy.
class RenderedPanel : public juce::Timer
{
public:
    using Loader = std::function<juce::Image()>;

    RenderedPanel() = default;
    explicit RenderedPanel (Clock clockToUse) : clock (std::move (clockToUse)) {}
    ~RenderedPanel() override;

    // Starts decoding: `load1x` then `load2x` on the loader thread. `owner` is repainted when a
    // full-quality rescale is ready.
    void start (int designWidth, int designHeight, Loader load1x, Loader load2x, juce::Component* owner);

    // Draws the panel into `area` for a window of `logicalSize`; false when nothing could be drawn.
    // The first call waits for the decoding to finish.
    bool draw (juce::Graphics&, juce::Rectangle<int> area, juce::Point<int> logicalSize);

    void timerCallback() override;

    // Which source serves a device width: the 1x picture up to 1.05 times its width, else the 2x.
    static int sourceIndexForWidth (int deviceWidth, const juce::Image& source1x, const juce::Image& source2x);

    juce::Point<int> getRenderedSize() const { return renderedSize; }
    juce::Point<int> getPendingSize() const { return pendingSize; }
    const juce::Image& getRendered() const { return rendered; }
    int getRescaleCount() const { return rescaleCount; }

    static constexpr int pollIntervalMs = 30, settleMs = 150;

private:
    void renderAt (juce::Point<int> deviceSize);

    Clock clock = systemClock();
    int designWidth = 0, designHeight = 0;
    juce::Component* owner = nullptr;
    bool started = false;

    std::thread loaderThread;
    std::mutex sourceLock;                    // guards `sources`
    std::atomic<bool> sourcesReady { false }; // set by the loader once both are stored
    juce::Image sources[2];

    // Message thread only from here on.
    juce::Image rendered; // the last full-quality rescale, in device pixels
    juce::Point<int> renderedSize, pendingSize;
    double requestTimeMs = 0.0;
    int rescaleCount = 0;
};
} // namespace Quillforge
