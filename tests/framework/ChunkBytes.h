#pragma once
// Builds expected chunk bytes by hand, independently of StateChunk's own encoder.
#include "StateChunk.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ChunkBytes
{
public:
    ChunkBytes& Int32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    ChunkBytes& Double(double v)
    {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    ChunkBytes& Byte(uint8_t b)
    {
        bytes.push_back(b);
        return *this;
    }
    ChunkBytes& Raw(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ChunkBytes& Header(int32_t version = 0x10000) { return Int32(0x70666674).Int32(version); }
    ChunkBytes& Values(const std::vector<double>& values)
    {
        for (double v : values)
            Double(v);
        return *this;
    }
    // One bank record: name length, name bytes, defined flag, and the values when defined.
    ChunkBytes& Record(const std::string& name, bool defined, const std::vector<double>& values = {})
    {
        Int32(static_cast<int32_t>(name.size())).Raw(name).Byte(defined ? 1 : 0);
        if (defined)
            Values(values);
        return *this;
    }
    ChunkBytes& Cut(size_t count)
    {
        bytes.resize(bytes.size() - count);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> BytesOf(const StateChunk& chunk)
{
    if (chunk.Size() == 0)
        return {};
    return std::vector<uint8_t>(chunk.Bytes(), chunk.Bytes() + chunk.Size());
}

inline void CopyInto(StateChunk& chunk, const std::vector<uint8_t>& bytes)
{
    chunk.ResizeZeroed(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(chunk.Data(), bytes.data(), bytes.size());
}
