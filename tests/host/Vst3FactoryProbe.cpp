/*
 * Opens a VST3 module directly and lists the classes its factory offers. The order matters: load
 * the library, look up its exports, enter the module, get the factory, read the classes, release
 * the factory, leave the module. A step that fails up to getting the factory yields an empty list
 * and a text in error, which is not touched on success; a class whose info cannot be read is left
 * out.
 */
#include "host/Vst3FactoryProbe.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <juce_core/juce_core.h>

#include <cstring>

namespace Thudlantern::Testing
{
std::vector<Vst3ClassRecord> readVst3Factory (const std::string& modulePath, std::string& error)
{
    std::vector<Vst3ClassRecord> records;
    juce::DynamicLibrary module;
    if (! module.open (juce::String::fromUTF8 (modulePath.c_str())))
    {
        error = "cannot load " + modulePath;
        return records;
    }

    // A host enters the module before asking for its factory: Linux modules by ModuleEntry with
    // their handle, Windows ones by InitDll.
    using PlainFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();
#if JUCE_WINDOWS
    auto initDll = reinterpret_cast<PlainFn> (module.getFunction ("InitDll"));
    auto enter = [&] { return initDll == nullptr || initDll(); };
    auto moduleExit = reinterpret_cast<PlainFn> (module.getFunction ("ExitDll"));
#else
    using EntryFn = bool (*) (void*);
    auto moduleEntry = reinterpret_cast<EntryFn> (module.getFunction ("ModuleEntry"));
    // A missing entry function counts as entered; only one that returns false stops the probe.
    auto enter = [&] { return moduleEntry == nullptr || moduleEntry (module.getNativeHandle()); };
    auto moduleExit = reinterpret_cast<PlainFn> (module.getFunction ("ModuleExit"));
#endif
    auto getFactory = reinterpret_cast<FactoryFn> (module.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
        error = "GetPluginFactory not exported";
    else if (! enter())
        error = "the module refused to be entered";
    else if (auto* factory = getFactory())
    {
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info {};
            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
                continue;
            Vst3ClassRecord record;
            // The class id is 16 raw bytes that may contain zeros, so it is copied by length, not
            // as a string.
            std::memcpy (record.cid.data(), info.cid, 16);
            record.category = info.category;
            record.name = info.name;
            records.push_back (record);
        }
        // The factory's code lives in the module, so it is released before the exit function runs
        // and the library closes on return.
        factory->release();
        if (moduleExit != nullptr)
            moduleExit();
    }
    else
        error = "GetPluginFactory returned null";

    return records;
}
} // namespace Thudlantern::Testing
