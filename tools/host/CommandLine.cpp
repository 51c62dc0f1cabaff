#include "CommandLine.h"

#include "ParameterTools.h"

#include <cstdio>

namespace host
{

bool ParsedArgs::Parse(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                       std::string& error)
{
    positional.clear();
    options.clear();
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // At least one character must follow the dashes, so "-", "-5" and a bare "--" all count as
        // positional.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
        {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        bool hasInlineValue = false;
        // Only the first '=' splits, so "--set=Gain=0.5" gives the name "set" and the value
        // "Gain=0.5".
        const size_t equals = name.find('=');
        if (equals != std::string::npos)
        {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasInlineValue = true;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : rules)
            if (name == candidate.name)
                rule = &candidate;
        if (rule == nullptr)
        {
            error = "unknown option --" + name;
            return false;
        }
        if (rule->takesValue && !hasInlineValue)
        {
            if (i + 1 >= args.size())
            {
                error = "option --" + name + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even if it starts with dashes. Advancing i
            // keeps the loop from reading it again as an option.
            value = args[++i];
        }
        else if (!rule->takesValue && hasInlineValue)
        {
            error = "option --" + name + " takes no value";
            return false;
        }
        options.emplace_back(name, value);
    }
    return true;
}

bool ParsedArgs::Has(const std::string& name) const
{
    for (const auto& option : options)
        if (option.first == name)
            return true;
    return false;
}

std::string ParsedArgs::Value(const std::string& name, const std::string& fallback) const
{
    std::string value = fallback;
    for (const auto& option : options)
        if (option.first == name)
            value = option.second;
    return value;
}

std::vector<std::string> ParsedArgs::Values(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& option : options)
        if (option.first == name)
            values.push_back(option.second);
    return values;
}

bool ParsedArgs::Integer(const std::string& name, long long min, long long max, long long fallback,
                         long long& value, std::string& error) const
{
    // The fallback is not checked against min and max, so a caller can pass one outside the range
    // to mean "not given", such as -1 with a range from 0.
    value = fallback;
    if (!Has(name))
        return true;
    if (!ParseInteger(Value(name), value) || value < min || value > max)
    {
        error = "--" + name + " must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", got \"" + Value(name) + "\"";
        return false;
    }
    return true;
}

bool ParsedArgs::Number(const std::string& name, double min, double max, double fallback, double& value,
                        std::string& error) const
{
    value = fallback;
    if (!Has(name))
        return true;
    // After a failure, value may hold the rejected number instead of the fallback, so callers must
    // not use it.
    if (!ParseNumber(Value(name), value) || value < min || value > max)
    {
        char range[64];
        std::snprintf(range, sizeof(range), "%g to %g", min, max);
        error = "--" + name + " must be a number from " + range + ", got \"" + Value(name) + "\"";
        return false;
    }
    return true;
}

bool ParseProcessOptions(const std::vector<std::string>& args, ParsedArgs& parsed, long long& block,
                         long long& program, std::string& error)
{
    const std::vector<OptionRule> rules = {{"program", true}, {"preset", true},          {"set", true},
                                           {"block", true},   {"precision", true},       {"format", true},
                                           {"quiet", false},  {"allow-nonfinite", false}, {"key", true}};
    return parsed.Parse(args, rules, error) && parsed.Positional().size() == 3 &&
           parsed.Integer("block", 1, 1 << 20, 512, block, error) &&
           parsed.Integer("program", 0, 1 << 30, -1, program, error);
}

} // namespace host
