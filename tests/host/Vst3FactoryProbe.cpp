#include "host/Vst3FactoryProbe.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>
#include <dlfcn.h>

namespace Thudlantern::Testing
{
std::vector<Vst3ClassRecord> readVst3Factory (const std::string& modulePath, std::string& error)
{
    std::vector<Vst3ClassRecord> records;
    void* handle = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return records;
    }

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<ExitFn> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (dlsym (handle, "GetPluginFactory"));

    if (getFactory == nullptr)
        error = "GetPluginFactory not exported";
    else if (moduleEntry != nullptr && ! moduleEntry (handle))
        error = "ModuleEntry failed";
    else if (auto* factory = getFactory())
    {
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info {};
            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
                continue;
            Vst3ClassRecord record;
            std::memcpy (record.cid.data(), info.cid, 16);
            record.category = info.category;
            record.name = info.name;
            records.push_back (record);
        }
        factory->release();
        if (moduleExit != nullptr)
            moduleExit();
    }
    else
        error = "GetPluginFactory returned null";

    dlclose (handle);
    return records;
}
} // namespace Thudlantern::Testing
