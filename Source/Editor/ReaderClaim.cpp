#include "Editor/ReaderClaim.h"

#include <array>

namespace Thudlantern
{
namespace
{
// One flag per claimed buffer. A claim takes the first free flag with one compare-and-swap, after
// a scan for an existing claim of the same buffer; a second scan after taking the flag removes
// the rare double claim two threads could make at once (the later slot gives way).
constexpr int kSlots = 256;
std::array<std::atomic<const void*>, kSlots> claims {};
} // namespace

ReaderClaim::ReaderClaim (const void* buffer)
{
    for (auto& c : claims)
        if (c.load() == buffer)
            return;

    for (auto& c : claims)
    {
        const void* expected = nullptr;
        if (c.compare_exchange_strong (expected, buffer))
        {
            slot = &c;
            break;
        }
    }
    if (slot == nullptr)
        return;

    for (auto& c : claims)
        if (&c != slot && c.load() == buffer && &c < slot)
        {
            slot->store (nullptr);
            slot = nullptr;
            return;
        }
}

ReaderClaim::~ReaderClaim()
{
    if (slot != nullptr)
        slot->store (nullptr);
}
} // namespace Thudlantern
