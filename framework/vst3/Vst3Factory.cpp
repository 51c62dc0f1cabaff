#include "Vst3Factory.h"

#include "EffectFactory.h"
#include "Vst3Plugin.h"
#include "Vst3Text.h"

#include <cstring>
#include <mutex>

using namespace vst3;

namespace
{

// The class id as this system stores ids: the description holds it in the printed order, which
// hosts on every system must show alike (moduleinfo.json, projects moved between systems).
Uid ClassId()
{
    return UidFromPrintedBytes(DescribeEffect().vst3ClassId);
}

// The fields every version of the class record shares; the rest of info is zeroed.
template <class Info> void FillClassIdentity(Info& info)
{
    info = Info{};
    std::memcpy(info.cid, ClassId().bytes, 16);
    info.cardinality = kManyInstances;
    CopyToString8(info.category, sizeof info.category, kVstAudioEffectClass);
}

class Factory final : public IPluginFactory3
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPluginFactory::iid) ||
            SameUid(iid, IPluginFactory2::iid) || SameUid(iid, IPluginFactory3::iid))
        {
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory lives as long as the module.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info)
            return kInvalidArgument;
        const EffectDescription& d = DescribeEffect();
        *info = PFactoryInfo{};
        CopyToString8(info->vendor, sizeof info->vendor, d.vendor);
        CopyToString8(info->url, sizeof info->url, d.url);
        CopyToString8(info->email, sizeof info->email, d.email);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32 countClasses() override { return 1; }

    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        if (index != 0 || !info)
            return kInvalidArgument;
        FillClassIdentity(*info);
        CopyToString8(info->name, sizeof info->name, DescribeEffect().name);
        return kResultOk;
    }

    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (index != 0 || !info)
            return kInvalidArgument;
        const EffectDescription& d = DescribeEffect();
        FillClassIdentity(*info);
        CopyToString8(info->name, sizeof info->name, d.name);
        CopyToString8(info->subCategories, sizeof info->subCategories, d.vst3Subcategories);
        CopyToString8(info->vendor, sizeof info->vendor, d.vendor);
        CopyToString8(info->version, sizeof info->version, d.version);
        CopyToString8(info->sdkVersion, sizeof info->sdkVersion, kVstVersionString);
        return kResultOk;
    }

    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        if (index != 0 || !info)
            return kInvalidArgument;
        const EffectDescription& d = DescribeEffect();
        FillClassIdentity(*info);
        CopyToString16(info->name, 64, d.name);
        CopyToString8(info->subCategories, sizeof info->subCategories, d.vst3Subcategories);
        CopyToString16(info->vendor, 64, d.vendor);
        CopyToString16(info->version, 64, d.version);
        CopyToString16(info->sdkVersion, 64, kVstVersionString);
        return kResultOk;
    }

    tresult setHostContext(FUnknown*) override { return kResultOk; }

    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        if (!SameUid(cid, ClassId()))
            return kInvalidArgument;
        Vst3Plugin* plugin = nullptr;
        {
            // Creation is serialised, in every format of the module.
            std::lock_guard<std::mutex> guard(EffectCreationLock());
            IEffectBase* effect = nullptr;
            try
            {
                effect = CreateEffectForHost();
                if (!effect)
                    return kOutOfMemory;
                plugin = new Vst3Plugin(effect);
            }
            catch (...)
            {
                if (!plugin)
                    delete effect;
                return kOutOfMemory;
            }
        }
        const tresult result = plugin->queryInterface(iid, obj);
        plugin->release(); // the reference queryInterface took is the caller's
        return result;
    }
};

} // namespace

IPluginFactory* ModuleFactory()
{
    static Factory factory;
    return &factory;
}
