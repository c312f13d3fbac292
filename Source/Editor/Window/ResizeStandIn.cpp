/*
 * Covers the owner with a stretched snapshot while layout passes keep coming and uncovers it when
 * they stop. One timer serves two waits, told apart by recapturePending: coverLayoutPass()
 * restarts the settle wait, which ends in hideStandIn(), and during a corner drag that starts the
 * wait for a fresh snapshot.
 */
#include "Editor/Window/ResizeStandIn.h"

namespace Thudlantern
{
ResizeStandIn::ResizeStandIn (juce::Component& ownerToCover) : owner (ownerToCover)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

bool ResizeStandIn::ownerCanBeCaptured() const { return owner.isShowing() && owner.getPeer() != nullptr; }

void ResizeStandIn::captureSnapshot()
{
    const float k = std::max (1.0f, juce::Component::getApproximateScaleFactorForComponent (&owner));
    const bool wasVisible = isVisible();
    if (wasVisible)
        setVisible (false);
    snapshot = owner.createComponentSnapshot (owner.getLocalBounds(), true, k);
    if (wasVisible)
        setVisible (true);
}

void ResizeStandIn::coverLayoutPass()
{
    setBounds (owner.getLocalBounds());
    if (! (ownerCanBeCaptured() && owner.getWidth() >= 1 && owner.getHeight() >= 1))
        return;

    if (! isVisible())
    {
        if (! hasSnapshot())
            captureSnapshot();
        setVisible (true);
        toFront (false);
    }
    recapturePending = false;
    startTimer (kSettleMs);
}

void ResizeStandIn::hideStandIn()
{
    stopTimer();
    setVisible (false);
    // The old picture is dropped so that the next drag step cannot show an outdated layout.
    dropSnapshot();
    owner.repaint();
    if (cornerDragActive)
    {
        recapturePending = true;
        startTimer (kRecaptureMs);
    }
}

void ResizeStandIn::timerCallback()
{
    stopTimer();
    if (recapturePending)
    {
        recapturePending = false;
        if (cornerDragActive && ! isVisible() && ownerCanBeCaptured())
            captureSnapshot();
    }
    else if (isVisible())
    {
        hideStandIn();
    }
}

void ResizeStandIn::paint (juce::Graphics& g)
{
    if (! snapshot.isValid())
    {
        g.fillAll (juce::Colours::black);
        return;
    }
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (snapshot, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace Thudlantern
