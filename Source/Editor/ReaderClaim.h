#pragma once

#include "Analysis/Spectrum/TripleBuffer.h"

namespace Thudlantern
{
// A triple buffer has exactly one reader. A display claims the reader side of each buffer it
// reads for as long as it is open; a second display of the same processor gets no claim and
// leaves the buffer alone instead of racing the first. The claim is kept in the buffer itself.
class ReaderClaim
{
public:
    ReaderClaim() = default;
    explicit ReaderClaim (ReaderFlag& flag) noexcept : held (flag.claim() ? &flag : nullptr) {}
    template <typename Record> explicit ReaderClaim (TripleBuffer<Record>* buffer) noexcept : ReaderClaim (buffer->readerFlag()) {}
    ~ReaderClaim()
    {
        if (held != nullptr)
            held->release();
    }
    ReaderClaim (const ReaderClaim&) = delete;
    ReaderClaim& operator= (const ReaderClaim&) = delete;

    bool isHeld() const noexcept { return held != nullptr; }

private:
    ReaderFlag* held = nullptr;
};
} // namespace Thudlantern
