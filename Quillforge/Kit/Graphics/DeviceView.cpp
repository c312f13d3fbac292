#include "Quillforge/Kit/Graphics/DeviceView.h"

namespace Quillforge
{
namespace
{
// The renderer keeps its state stack to itself; a pointer to that member, taken in a class of
// its own, reads it on any software renderer.
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static auto stackMember() { return &StateAccess::stack; }
};
} // namespace

std::optional<DeviceView> deviceView (juce::Graphics& g)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (software == nullptr)
        return std::nullopt;
    const auto& state = ((*software).*StateAccess::stackMember());
    return DeviceView { state->transform.getTransform(), state->clip != nullptr ? state->clip->getClipBounds() : juce::Rectangle<int>() };
}
} // namespace Quillforge
