#pragma once
// A small command-line parser: positional arguments and --options, in the order given.
// "--name value" and "--name=value" are the same; options not declared are errors.
#include <string>
#include <utility>
#include <vector>

namespace host
{

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct OptionRule
{
    const char* name; // without the leading dashes
    bool takesValue;
};

class ParsedArgs
{
public:
    bool Parse(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
               std::string& error);

    const std::vector<std::string>& Positional() const { return positional; }
    bool Has(const std::string& name) const;
    // The last value given for name, or fallback.
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    // Every value given for name, in order.
    std::vector<std::string> Values(const std::string& name) const;
    // The value of name as an integer in min..max (fallback when absent); false with error
    // filled for anything else.
    bool Integer(const std::string& name, long long min, long long max, long long fallback, long long& value,
                 std::string& error) const;
    bool Number(const std::string& name, double min, double max, double fallback, double& value,
                std::string& error) const;

private:
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
};

// The options of the process command, which every module kind takes: PLUGIN IN OUT, --block
// (default 512) and --program (default -1, none). False with error filled; an empty error means
// the positional arguments were wrong.
bool ParseProcessOptions(const std::vector<std::string>& args, ParsedArgs& parsed, long long& block,
                         long long& program, std::string& error);

} // namespace host
