#pragma once

#include <array>
#include <string>
#include <vector>

namespace Thudlantern::Testing
{
struct Vst3ClassRecord
{
    std::array<unsigned char, 16> cid {};
    std::string category;
    std::string name;
};

// Opens a VST3 module binary directly and lists the classes of its factory, so the test sees the
// class IDs exactly as a host reads them. Returns an empty list and sets `error` on failure.
std::vector<Vst3ClassRecord> readVst3Factory (const std::string& modulePath, std::string& error);
} // namespace Thudlantern::Testing
