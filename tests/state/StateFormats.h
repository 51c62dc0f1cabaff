#pragma once
// The real modules of every format, loaded as a host loads them, behind one face for the state
// tests: hand the plug-in a saved state, ask whether it took it, and read back the values it now
// holds (in the parameters' own units, through the format's own save).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace statetest
{
using Values = std::vector<double>;
// The parameters of the first layout (states that do not count their values): the first five,
// Bypass, Compress, Mix, Input and MakeUp. Every state an earlier build saved holds these.
constexpr int32_t kFirstLayoutParams = 5;
// The effect's parameters as its description has them today, in index order: their number and
// their symbols (the LV2 state keys).
int32_t ParamCount();
const char* Symbol(int32_t index);
// What a state holding these values loads as: the values, then every parameter the state lacks
// at its default, in the description's order. The promise to a saved session is the values it
// holds; a parameter added after it was saved takes its default, whatever parameters come later.
Values Full(Values stored);
// The values, then every parameter they lack away from its default (at the end of its range
// the default is not at): what an instance holds before a load, so that a load that left a
// parameter its state lacks as it was, or gave it anything but its default, is seen.
Values AwayFromDefaults(Values stored = {});

// A program state: the header of the given layout version, then the values (the first layout,
// 0x10000, holds the first five; bytes after them are not looked at).
std::vector<uint8_t> StateBytes(const Values& values, int32_t version = 0x10000);
// A state in the counted layout (0x20000): the count, then the values (a count that disagrees
// with the values makes a damaged state).
std::vector<uint8_t> Counted(const Values& values, int32_t count);
// A good state of the values in the layout that holds them all: the first layout for up to five
// values, the counted one for more.
std::vector<uint8_t> GoodState(const Values& values);

// One LV2 state property: the key's symbol, its atom type (a double unless said otherwise) and
// its bytes.
struct Lv2Property
{
    std::string symbol;
    std::vector<uint8_t> bytes;
    bool isFloat = false;
};
using Lv2State = std::vector<Lv2Property>;
Lv2State Lv2Of(const Values& values);

class StateFormat
{
public:
    virtual ~StateFormat() = default;
    virtual std::string Name() const = 0;
    // Whether this format stores the state as one block of bytes (VST 2, VST 3, CLAP).
    virtual bool TakesBytes() const { return true; }
    // Hands the plug-in a state; true when it says it took it.
    virtual bool LoadBytes(const std::vector<uint8_t>& bytes) = 0;
    virtual bool LoadLv2(const Lv2State&) { return false; }
    // Sets the values through a good state of the format's own (for VST 2 a program chunk).
    virtual bool Prepare(const Values& values)
    {
        return TakesBytes() ? LoadBytes(GoodState(values)) : LoadLv2(Lv2Of(values));
    }
    // Where the plug-in left the host's stream after the last load (-1 without a stream).
    virtual int64_t StreamPosition() const { return -1; }
    // The values the plug-in holds now, read through its own save.
    virtual Values Saved() = 0;
};

// A fresh instance of one format's real module: "vst2 program", "vst2 bank" (a state given as a
// bank chunk), "vst3 component", "vst3 controller", "clap", "lv2" (Linux). Null when the format
// does not exist on this platform.
std::unique_ptr<StateFormat> NewFormat(const std::string& name);
std::vector<std::string> FormatNames();

// A program state as every byte format writes it (StateBytes above: the header, then the values).
std::vector<uint8_t> BareBytes(const Values& values);
std::vector<uint8_t> FileBytes(const std::string& path);
// A committed fixture's path, as this platform's file functions take it.
std::string FixturePath(const char* name);
// Every parameter's value in a program state of either layout (a first-layout state gives every
// later parameter its default); empty for anything else.
Values DecodeState(const std::vector<uint8_t>& bytes);

#if defined(GRAVLEN_STATE_LV2)
// A state lilv wrote as Turtle, restored by lilv into a fresh instance as a host restores a
// session: the values the plug-in then saves, and the port values lilv gave the host's controls
// (the bypass as the enable port).
Values Lv2RestoredValues(const std::string& turtle, std::vector<float>* ports);
#endif
} // namespace statetest
