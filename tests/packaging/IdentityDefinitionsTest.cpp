// The identity the framework's format wrappers are compiled with: the definitions the shared code
// gets from the build, read here exactly as the wrappers read them. Hosts show these values and
// store the codes in saved projects; the AAX category is checked here in every build, also
// where no AAX SDK is at hand to build the AAX plug-in itself.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>

#define THUDLANTERN_TEXT_OF(x) #x
#define THUDLANTERN_EXPANDED_TEXT_OF(x) THUDLANTERN_TEXT_OF (x)

namespace
{
constexpr std::uint32_t fourCharacterCode (const char (&code)[5])
{
    return (std::uint32_t) (unsigned char) code[0] << 24 | (std::uint32_t) (unsigned char) code[1] << 16
           | (std::uint32_t) (unsigned char) code[2] << 8 | (std::uint32_t) (unsigned char) code[3];
}

TEST (PluginIdentity, TheWrappersAreBuiltWithTheProductsIdentity)
{
    EXPECT_STREQ (JucePlugin_Name, "Thudlantern");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Quillforge");
    EXPECT_STREQ (JucePlugin_VersionString, "1.2.0");
    EXPECT_EQ (JucePlugin_VersionCode, 0x010200);
    EXPECT_EQ ((std::uint32_t) JucePlugin_ManufacturerCode, fourCharacterCode ("Qzrn"));
    EXPECT_EQ ((std::uint32_t) JucePlugin_PluginCode, fourCharacterCode ("Tdlq"));
    EXPECT_EQ ((std::uint32_t) JucePlugin_AAXManufacturerCode, fourCharacterCode ("Qzrn"));
    EXPECT_EQ ((std::uint32_t) JucePlugin_AAXProductId, fourCharacterCode ("Tdlq"));
    EXPECT_FALSE (JucePlugin_IsSynth);
    EXPECT_FALSE (JucePlugin_WantsMidiInput);
    EXPECT_FALSE (JucePlugin_ProducesMidiOutput);
    EXPECT_FALSE (JucePlugin_IsMidiEffect);
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx");
}

// The AAX wrapper hands the category mask to the host as it is: EQ (1) and Dynamics (2). The
// framework computes the mask only from category names it knows; for a name it does not know it
// passes the first name on as it is, an identifier only the AAX SDK defines, and every later name
// as a stray definition on every compile. Read as text, so that a wrong definition shows here as a
// failure rather than as a build that fails only where the SDK is.
TEST (PluginIdentity, TheAaxCategoryMaskIsEqAndDynamics)
{
    EXPECT_STREQ (THUDLANTERN_EXPANDED_TEXT_OF (JucePlugin_AAXCategory), "3");
#ifdef AAX_ePlugInCategory_Dynamics
    ADD_FAILURE() << "the build defines AAX_ePlugInCategory_Dynamics: a category name the framework did not understand";
#endif
#ifdef ePlugInCategory_Dynamics
    ADD_FAILURE() << "the build defines ePlugInCategory_Dynamics: a category name the framework did not understand";
#endif
}
} // namespace
