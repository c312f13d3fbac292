#pragma once

#include <atomic>

namespace Thudlantern
{
// A triple buffer has exactly one reader. A display claims the reader side of each buffer it
// reads for as long as it is open; a second display of the same processor gets no claim and
// leaves the buffer alone instead of racing the first. Claims are keyed by the buffer's address.
class ReaderClaim
{
public:
    ReaderClaim() = default;
    explicit ReaderClaim (const void* buffer);
    ~ReaderClaim();
    ReaderClaim (const ReaderClaim&) = delete;
    ReaderClaim& operator= (const ReaderClaim&) = delete;

    bool isHeld() const noexcept { return slot != nullptr; }

private:
    std::atomic<const void*>* slot = nullptr;
};
} // namespace Thudlantern
