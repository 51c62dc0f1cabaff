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
constexpr int32_t kParams = 6; // Bypass, Compress, Mix, Input, MakeUp, Side Chain
const char* const kSymbols[kParams] = {"bypass", "compress", "mix", "input", "makeup", "sidechain"};
// The parameters of the first layout (states that do not count their values): the first five.
constexpr int32_t kFirstLayoutParams = 5;
// values, and the parameters they lack at their defaults (the Side Chain switch: 0, Internal).
Values Full(Values values);

std::vector<uint8_t> StateBytes(const Values& values, int32_t version = 0x10000);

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
        return TakesBytes() ? LoadBytes(StateBytes(values)) : LoadLv2(Lv2Of(values));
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
// Every parameter's value in a program state of either layout (a first-layout state gives the
// Side Chain switch its default); empty for anything else.
Values DecodeState(const std::vector<uint8_t>& bytes);

#if defined(GRAVLEN_STATE_LV2)
// A state lilv wrote as Turtle, restored by lilv into a fresh instance as a host restores a
// session: the values the plug-in then saves, and the port values lilv gave the host's controls
// (the bypass as the enable port).
Values Lv2RestoredValues(const std::string& turtle, std::vector<float>* ports);
#endif
} // namespace statetest
