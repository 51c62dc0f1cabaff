#pragma once
// A host whose component handler is also its unit handler, as most hosts' are. Beside the edit
// calls ComponentHandler keeps, it writes down, in order, the restarts and the program list
// changes the plug-in tells it of, as "restart <flags>" and "program list <list> <program>".
#include "Vst3HostObjects.h"

#include <string>
#include <vector>

namespace vst3test
{

struct UnitsHost : host::vst3host::ComponentHandler, vst3::IUnitHandler
{
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        if (obj && vst3::SameUid(iid, vst3::IUnitHandler::iid))
        {
            *obj = static_cast<vst3::IUnitHandler*>(this);
            return vst3::kResultOk;
        }
        return host::vst3host::ComponentHandler::queryInterface(iid, obj);
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult restartComponent(vst3::int32 flags) override
    {
        told.push_back("restart " + std::to_string(flags));
        return host::vst3host::ComponentHandler::restartComponent(flags);
    }
    vst3::tresult notifyUnitSelection(vst3::UnitID) override { return vst3::kResultOk; }
    vst3::tresult notifyProgramListChange(vst3::ProgramListID listId, vst3::int32 programIndex) override
    {
        told.push_back("program list " + std::to_string(listId) + " " + std::to_string(programIndex));
        return vst3::kResultOk;
    }

    std::vector<std::string> told;
};

} // namespace vst3test
