#include "StateChunk.h"

#include <bit>
#include <cstring>
#include <limits>

// Values are written byte by byte in little-endian order so a chunk saved on one machine reads
// the same everywhere, whatever the byte order of the machine reading it.

namespace
{
constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

void StoreLittleEndian(uint8_t* to, uint64_t bits, int width)
{
    for (int i = 0; i < width; ++i)
        to[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t LoadLittleEndian(const uint8_t* from, int width)
{
    uint64_t bits = 0;
    for (int i = 0; i < width; ++i)
        bits |= static_cast<uint64_t>(from[i]) << (8 * i);
    return bits;
}

// True when width bytes can be read at position (computed without overflow).
bool Readable(int32_t position, int64_t width, int32_t size)
{
    return position >= 0 && static_cast<int64_t>(position) + width <= size;
}
} // namespace

// Grows the chunk by width bytes without shrinking and returns where they go, or null (nothing
// appended) when the chunk cannot grow.
static uint8_t* Append(StateChunk& chunk, int64_t width)
{
    const int32_t oldSize = chunk.Size();
    if (oldSize + width > kMaxSize)
        return nullptr;
    const auto wanted = static_cast<int32_t>(oldSize + width);
    chunk.Resize(wanted, false);
    if (chunk.Size() != wanted)
        return nullptr;
    return static_cast<uint8_t*>(chunk.Data()) + oldSize;
}

bool StateChunk::PutInt32(int32_t v)
{
    uint8_t* to = Append(*this, 4);
    if (!to)
        return false;
    StoreLittleEndian(to, static_cast<uint32_t>(v), 4);
    return true;
}

bool StateChunk::PutDouble(double v)
{
    uint8_t* to = Append(*this, 8);
    if (!to)
        return false;
    StoreLittleEndian(to, std::bit_cast<uint64_t>(v), 8);
    return true;
}

bool StateChunk::PutBool(bool b)
{
    uint8_t* to = Append(*this, 1);
    if (!to)
        return false;
    *to = b ? 1 : 0;
    return true;
}

int32_t StateChunk::PutText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    const int32_t oldSize = Size();
    if (length > static_cast<size_t>(kMaxSize - 4) || !PutInt32(static_cast<int32_t>(length)))
        return -1;
    if (length > 0)
    {
        uint8_t* to = Append(*this, static_cast<int64_t>(length));
        if (!to)
        {
            Resize(oldSize, false); // take the length back: a put appends all or nothing
            return -1;
        }
        std::memcpy(to, text, length);
    }
    return Size();
}

bool StateChunk::AppendChunk(const StateChunk& other)
{
    const int32_t count = other.Size();
    if (count == 0)
        return true;
    uint8_t* to = Append(*this, count);
    if (!to)
        return false;
    // Read the source only now: when a chunk appends itself, growing may have moved its bytes.
    std::memcpy(to, other.Bytes(), static_cast<size_t>(count));
    return true;
}

int32_t StateChunk::GetInt32(int32_t* value, int32_t position) const
{
    if (!Readable(position, 4, Size()))
        return -1;
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(LoadLittleEndian(Bytes() + position, 4)));
    if (value)
        *value = v;
    return position + 4;
}

int32_t StateChunk::GetDouble(double* value, int32_t position) const
{
    if (!Readable(position, 8, Size()))
        return -1;
    const double v = std::bit_cast<double>(LoadLittleEndian(Bytes() + position, 8));
    if (value)
        *value = v;
    return position + 8;
}

int32_t StateChunk::GetBool(bool* value, int32_t position) const
{
    if (!Readable(position, 1, Size()))
        return -1;
    if (value)
        *value = Bytes()[position] != 0;
    return position + 1;
}

// A stored text is a 32-bit byte count L and L bytes. The result is the position after the L
// bytes. The count comes from a file the host kept for us, so it is not trusted: a negative L, or
// one that runs past the data, fails with -1 rather than moving the position backwards or
// beyond the chunk. L = 0 leaves the buffer as it was; otherwise the buffer takes the bytes up to
// the first zero among them, at most maxLength.
int32_t StateChunk::GetText(TextBuffer* buffer, int32_t position, int32_t maxLength) const
{
    int32_t length = 0;
    const int32_t afterLength = GetInt32(&length, position);
    if (afterLength < 0 || length < 0)
        return -1;
    const int64_t end = static_cast<int64_t>(afterLength) + length;
    if (end > Size())
        return -1;
    if (length > 0 && buffer)
    {
        const int32_t limit = maxLength < length ? maxLength : length;
        buffer->SetText(reinterpret_cast<const char*>(Bytes() + afterLength), limit);
    }
    return static_cast<int32_t>(end);
}

bool WriteChunkHeader(StateChunk& chunk)
{
    chunk.Clear();
    return chunk.PutInt32(kChunkMagic) && chunk.PutInt32(kChunkVersion);
}

// Without the magic the chunk is bare state: version 0 and the position stays where it was.
// The magic followed by too few bytes for the version is a broken chunk: position -1.
int32_t ReadChunkHeader(const StateChunk& chunk, int32_t* position)
{
    if (!position)
        return 0;
    int32_t magic = 0;
    const int32_t afterMagic = chunk.GetInt32(&magic, *position);
    if (afterMagic < 0 || magic != kChunkMagic)
        return 0;
    int32_t version = 0;
    const int32_t afterVersion = chunk.GetInt32(&version, afterMagic);
    *position = afterVersion;
    return afterVersion < 0 ? 0 : version;
}
