#pragma once
// Parameters and programs by name, as the command line gives them. User-interface thread.
#include "PluginInstance.h"

#include <string>
#include <vector>

namespace host
{

// The parameter whose name equals name (ignoring letter case and surrounding blanks), or -1.
// "#N" names parameter N by index.
int32_t FindParameter(PluginInstance& instance, const std::string& name);

// Applies "NAME=VALUE". VALUE "n:X" sets the normalized value X (0..1) with setParameter;
// any other VALUE is the plug-in's own display text, handed to effString2Parameter. When the
// plug-in does not accept the text, the value whose display text equals it is searched over
// 0..1 (and for a number, the value whose displayed number is closest). On success description
// tells what was set; on failure error says why.
bool ApplySetting(PluginInstance& instance, const std::string& setting, std::string& description,
                  std::string& error);

// Every program's name: effGetProgramNameIndexed, else switching to the program and asking for
// its name (the current program is restored afterwards).
std::vector<std::string> ProgramNames(PluginInstance& instance);

// The program whose name equals name (ignoring letter case and surrounding blanks), or -1.
int32_t FindProgram(PluginInstance& instance, const std::string& name);

std::string Trim(const std::string& text);
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
// Parses the whole of text as a decimal number.
bool ParseNumber(const std::string& text, double& value);
bool ParseInteger(const std::string& text, long long& value);

} // namespace host
