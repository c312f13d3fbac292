/*
 * Paints a picture at the window's exact device size without rescaling it on every paint during a
 * resize. start hands the decoding to a thread, and draw waits for it once. When draw has no copy
 * of the right size it paints a quick scale and notes the size; the timer then has renderAt make
 * the copy and repaints the owner, which leads back into draw.
 */
#include "Quillforge/Kit/Panel/RenderedPanel.h"

#include <cmath>

namespace Quillforge
{
RenderedPanel::~RenderedPanel()
{
    // The loader writes to this object's members, so it has to finish first; destroying a thread
    // that is still joinable would also end the program.
    stopTimer();
    if (loaderThread.joinable())
        loaderThread.join();
}

void RenderedPanel::start (int width, int height, Loader load1x, Loader load2x, juce::Component* ownerToRepaint)
{
    // A second start replaces the first; its decoding must be finished before the thread is reused.
    if (loaderThread.joinable())
        loaderThread.join();
    // Cleared only after the join, so an earlier loader cannot set it again.
    sourcesReady.store (false);
    rendered = {};
    renderedSize = pendingSize = {};
    designWidth = width;
    designHeight = height;
    owner = ownerToRepaint;
    started = true;
    loaderThread = std::thread (
        [this, load1x = std::move (load1x), load2x = std::move (load2x)]
        {
            // Decoding runs outside the lock, which is held just long enough to store the results.
            auto one = load1x ? load1x() : juce::Image();
            auto two = load2x ? load2x() : juce::Image();
            {
                const std::lock_guard<std::mutex> lock (sourceLock);
                sources[0] = std::move (one);
                sources[1] = std::move (two);
            }
            sourcesReady.store (true);
        });
}

int RenderedPanel::sourceIndexForWidth (int deviceWidth, const juce::Image& one, const juce::Image& two)
{
    const int first = one.isValid() ? 0 : 1;
    const auto& firstImage = first == 0 ? one : two;
    // With a 1000 pixel wide first picture, 1040 stays with it and 1100 goes to the second, or
    // back to the first if there is no second.
    if ((double) deviceWidth <= 1.05 * firstImage.getWidth())
        return first;
    return two.isValid() ? 1 : 0;
}

bool RenderedPanel::draw (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<int> logicalSize)
{
    if (! started)
        return false;
    if (! sourcesReady.load() && loaderThread.joinable())
        loaderThread.join();
    {
        const std::lock_guard<std::mutex> lock (sourceLock);
        if (! sources[0].isValid() && ! sources[1].isValid())
            return false;
    }
    if (logicalSize.x <= 0 || logicalSize.y <= 0)
        return false;

    const float k = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const juce::Point<int> deviceSize { juce::roundToInt ((float) logicalSize.x * k), juce::roundToInt ((float) logicalSize.y * k) };

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    // The very first paint has no copy yet, so it is made at once instead of after the settling
    // time.
    if (rendered.isNull())
        renderAt (deviceSize);

    if (rendered.isValid() && renderedSize == deviceSize)
    {
        g.drawImageTransformed (rendered, juce::AffineTransform::scale (1.0f / k));
        return true;
    }

    pendingSize = deviceSize;
    requestTimeMs = clock();
    // A running timer is left alone: restarting it on each paint would keep putting off its next
    // tick.
    if (! isTimerRunning())
        startTimer (pollIntervalMs);
    juce::Image source;
    {
        const std::lock_guard<std::mutex> lock (sourceLock);
        // Copying an image only shares its pixels, so the lock need not be held while drawing.
        source = sources[sourceIndexForWidth (deviceSize.x, sources[0], sources[1])];
    }
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (source, juce::Rectangle<float> (0.0f, 0.0f, (float) logicalSize.x, (float) logicalSize.y));
    return true;
}

void RenderedPanel::renderAt (juce::Point<int> deviceSize)
{
    juce::Image source;
    {
        const std::lock_guard<std::mutex> lock (sourceLock);
        source = sources[sourceIndexForWidth (deviceSize.x, sources[0], sources[1])];
    }
    if (source.isNull() || deviceSize.x < 1 || deviceSize.y < 1)
        return;
    if (source.getWidth() == deviceSize.x && source.getHeight() == deviceSize.y)
        rendered = source;
    else
    {
        rendered = source.rescaled (deviceSize.x, deviceSize.y, juce::Graphics::highResamplingQuality);
        ++rescaleCount;
    }
    renderedSize = deviceSize;
    pendingSize = {};
}

void RenderedPanel::timerCallback()
{
    if (pendingSize.x < 1)
    {
        stopTimer();
        return;
    }
    // Counted from the last paint that lacked a matching copy, so continued resizing keeps pushing
    // the rescale back.
    if (clock() - requestTimeMs < (double) settleMs)
        return;
    stopTimer();
    renderAt (pendingSize);
    if (owner != nullptr)
        owner->repaint();
}
} // namespace Quillforge
