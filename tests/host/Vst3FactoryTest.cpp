// The VST3 module read as a host reads it: its factory's classes, their categories and the class
// IDs, which must never change (saved projects find the plug-in by them).
#include "host/Vst3FactoryProbe.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

TEST (Vst3Factory, ClassIdsCarryTheManufacturerAndPluginCodes)
{
    const juce::File bundle (Thudlantern::Testing::Built::vst3Bundle);
#if JUCE_WINDOWS
    const auto binary = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("Thudlantern.vst3");
#else
    const auto binary = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Thudlantern.so");
#endif
    std::string error;
    const auto classes = Thudlantern::Testing::readVst3Factory (binary.getFullPathName().toStdString(), error);
    ASSERT_TRUE (error.empty()) << error;

    // A FUID is four 32-bit words. Windows keeps it in COM order (first word and the two halves
    // of the second little-endian); every other platform stores the words big-endian.
    auto expected = [] (std::uint32_t w1, std::uint32_t w2)
    {
        const std::uint32_t words[] = { w1, w2, 0x517a726e /* "Qzrn" */, 0x54646c71 /* "Tdlq" */ };
        std::array<unsigned char, 16> cid {};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                cid[(size_t) (w * 4 + b)] = (unsigned char) (words[w] >> (24 - 8 * b));
#if JUCE_WINDOWS
        std::reverse (cid.begin(), cid.begin() + 4);
        std::reverse (cid.begin() + 4, cid.begin() + 6);
        std::reverse (cid.begin() + 6, cid.begin() + 8);
#endif
        return cid;
    };
    const auto componentId = expected (0xABCDEF01, 0x9182FAEB);
    const auto controllerId = expected (0xABCDEF01, 0x1234ABCD);
#if JUCE_WINDOWS
    EXPECT_EQ (componentId,
               (std::array<unsigned char, 16> { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 'Q', 'z', 'r', 'n', 'T', 'd', 'l', 'q' }));
#endif
    bool sawComponent = false, sawController = false;
    for (const auto& c : classes)
    {
        EXPECT_EQ (c.name, "Thudlantern");
        if (c.category == "Audio Module Class")
        {
            sawComponent = true;
            EXPECT_EQ (c.cid, componentId);
        }
        else if (c.category == "Component Controller Class")
        {
            sawController = true;
            EXPECT_EQ (c.cid, controllerId);
        }
    }
    EXPECT_TRUE (sawComponent);
    EXPECT_TRUE (sawController);
}
