/*
 * Brings a newly created instance to the state the options ask for, stopping at the first error.
 * Opening, rate and block size come first, then the program, the preset and the single settings,
 * so each later step refines what an earlier one selected. A failure undoes nothing: the instance
 * stays open with the changes made so far, and the caller still owns it.
 */
#include "PluginSetup.h"

#include "ParameterTools.h"

#include <cstdio>

namespace host
{

bool SetUpInstance(PluginInstance& instance, const SetupOptions& options, std::string& error)
{
    instance.Open();
    instance.SetSampleRate(options.sampleRate);
    instance.SetBlockSize(options.blockFrames);

    if (options.program >= 0)
    {
        // Valid numbers run from 0 to NumPrograms() - 1: with 8 programs, 7 is accepted and 8
        // refused.
        if (options.program >= instance.NumPrograms())
        {
            error = "program " + std::to_string(options.program) + " does not exist (the plug-in has " +
                    std::to_string(instance.NumPrograms()) + ")";
            return false;
        }
        instance.Dispatch(effSetProgram, 0, static_cast<intptr_t>(options.program));
    }
    // Runs after the program number, so when both are given the preset is selected last.
    if (!options.presetName.empty())
    {
        const int32_t program = FindProgram(instance, options.presetName);
        if (program < 0)
        {
            error = "the plug-in has no preset named \"" + options.presetName + "\"; its presets are:";
            for (const std::string& name : ProgramNames(instance))
                error += " \"" + name + "\"";
            return false;
        }
        instance.Dispatch(effSetProgram, 0, program);
    }
    if (options.verbose && (options.program >= 0 || !options.presetName.empty()))
        std::fprintf(stderr, "program %lld: %s\n", static_cast<long long>(instance.Dispatch(effGetProgram)),
                     instance.DispatchText(effGetProgramName).c_str());

    for (const std::string& setting : options.settings)
    {
        std::string description;
        const size_t equals = setting.find('=');
        // Only a setting with an equals sign can be skipped; one without it goes on to
        // ApplySetting.
        if (options.skipMissingParameters && equals != std::string::npos &&
            FindParameter(instance, setting.substr(0, equals)) < 0)
        {
            if (options.verbose)
                std::fprintf(stderr, "%s: no parameter \"%s\", setting skipped\n",
                             DisplayName(instance).c_str(), Trim(setting.substr(0, equals)).c_str());
            continue;
        }
        if (!ApplySetting(instance, setting, description, error))
            return false;
        if (options.verbose)
            std::fprintf(stderr, "set %s\n", description.c_str());
    }
    return true;
}

} // namespace host
