// RIFF/WAVE reading and writing with explicit little-endian byte handling, so the code is the same
// on every platform. Chunks are walked in file order; unknown chunks are skipped (with the pad
// byte RIFF puts after an odd-sized chunk). A data chunk that claims more bytes than the file
// holds is cut to what is there (a recorder that died before patching the header).
#include "WavFile.h"

#include "Platform.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace host
{
namespace
{

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int32_t kMaxChannels = 256;
// The RIFF and data sizes are unsigned 32-bit fields in the file, so this is the largest value
// they can hold.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFLL;

uint16_t Get16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Get32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before the shift: as a plain int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void Put16(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Takes a 64-bit position on both branches, because long, the offset type of plain fseek, has only
// 32 bits on Windows.
bool SeekTo(std::FILE* file, int64_t position)
{
#ifdef _WIN32
    return _fseeki64(file, position, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// Measures by seeking to the end, then rewinds so that the next read starts at byte 0. A failed
// seek gives -1, which WavReader::Open rejects together with files that are too short.
int64_t FileSize(std::FILE* file)
{
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = ftello(file);
#endif
    return SeekTo(file, 0) ? size : -1;
}

// One sample of a container of `bytes` bytes to a double in -1..1.
double DecodeSample(const unsigned char* p, int bytes, bool isFloat)
{
    if (isFloat)
    {
        // Float samples come back as stored, neither scaled nor clipped. Copying the assembled
        // bits with memcpy avoids the undefined behaviour of reading an integer through a float
        // pointer.
        if (bytes == 4)
        {
            const uint32_t bits = Get32(p);
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            return value;
        }
        const uint64_t bits = static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    switch (bytes)
    {
    case 1: // 8-bit WAV is unsigned with its zero at 128
        return (static_cast<int>(p[0]) - 128) / 128.0;
    case 2:
        // The cast to int16_t restores the sign: bytes 00 80 read as 0x8000, become -32768 and
        // give -1.0.
        return static_cast<int16_t>(Get16(p)) / 32768.0;
    case 3:
    {
        // Sign-extend the 24-bit value through the top of a 32-bit word.
        const int32_t value =
            static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                 (static_cast<uint32_t>(p[2]) << 24)) >>
            8;
        // For example, bytes FF FF FF are placed as 0xFFFFFF00, which shifts down to -1 and gives
        // -1/8388608.
        return value / 8388608.0;
    }
    // ReadFormat admits integer containers of 1 to 4 bytes, so what arrives here is the 4-byte
    // one.
    default:
        return static_cast<int32_t>(Get32(p)) / 2147483648.0;
    }
}

// Full scale x to a signed integer of the given width: scaled by 2^(bits-1), rounded to nearest,
// clipped to the representable range. NaN gives 0.
int64_t QuantizeSample(double x, int bits)
{
    // At 16 bits the scale is 32768: 0.5 gives 16384, -1.0 gives -32768, and 1.0 would give 32768,
    // which does not fit and is clipped to 32767.
    const double scale = std::ldexp(1.0, bits - 1);
    if (std::isnan(x))
        return 0;
    // NaN is handled before this point, and the two comparisons below also catch the infinities.
    // The final cast thus sees only values in range; converting any other to an integer would be
    // undefined.
    const double scaled = std::nearbyint(x * scale);
    if (scaled >= scale - 1.0)
        return static_cast<int64_t>(scale) - 1;
    if (scaled <= -scale)
        return -static_cast<int64_t>(scale);
    return static_cast<int64_t>(scaled);
}

// Open has to succeed before Read is called: it fills in the format fields that Read divides the
// bytes by, and leaves the file at the first sample. From there Read only moves forward. The
// object owns the file handle and closes it in the destructor, also after a failed Open.
class WavReader final : public AudioFileReader
{
public:
    ~WavReader() override
    {
        if (file != nullptr)
            std::fclose(file);
    }

    bool Open(const std::string& path, std::string& error)
    {
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
        {
            error = "cannot open " + path + ": " + SystemErrorText(errno);
            return false;
        }
        const int64_t fileSize = FileSize(file);
        unsigned char header[12];
        if (fileSize < 12 || std::fread(header, 1, 12, file) != 12)
        {
            error = path + ": not a WAV file (too short)";
            return false;
        }
        // These are tested before the general RIFF check so that they get a message of their own.
        // RF64 keeps its sizes in 64-bit fields elsewhere, and RIFX is big-endian, so the parsing
        // below fits neither.
        if (std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "RIFX", 4) == 0)
        {
            error =
                path + ": unsupported WAV variant (" + std::string(reinterpret_cast<char*>(header), 4) + ")";
            return false;
        }
        if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        {
            error = path + ": not a WAV file";
            return false;
        }
        bool haveFormat = false;
        int64_t position = 12;
        // At least the 8 bytes of a chunk header must remain. Each pass advances by 8 or more, so
        // the walk ends even on chunks of size 0.
        while (position + 8 <= fileSize)
        {
            unsigned char chunk[8];
            if (!SeekTo(file, position) || std::fread(chunk, 1, 8, file) != 8)
                break;
            // Held in 64 bits so that adding a chunk size near 4 GiB to the position cannot wrap
            // around.
            const int64_t size = Get32(chunk + 4);
            const int64_t body = position + 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                // ReadFormat reads from the current file position, which the chunk header read has
                // just left at the start of the body.
                if (!ReadFormat(size, path, error))
                    return false;
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                if (!haveFormat)
                {
                    error = path + ": WAV data chunk before its format chunk";
                    return false;
                }
                const int64_t available = fileSize - body;
                const int64_t bytes = size < available ? size : available;
                // The division drops an incomplete last frame: 1003 bytes at 4 bytes per frame
                // give 250 frames.
                info.frames = bytes / blockAlign;
                remainingFrames = info.frames;
                // The walk stops at the first data chunk, so chunks after it are not looked at. If
                // the seek fails, the comma expression sets the message and yields false.
                return SeekTo(file, body) || (error = path + ": seek failed", false);
            }
            // A chunk at 12 with size 5 has its body at 20, and the next chunk starts at 20 + 5 +
            // 1 = 26.
            position = body + size + (size & 1);
        }
        error = path + (haveFormat ? ": WAV file without a data chunk" : ": WAV file without a format chunk");
        return false;
    }

    const AudioFileInfo& Info() const override { return info; }

    int64_t Read(double* interleaved, int64_t frames) override
    {
        // Without this limit, chunks that follow the audio would be decoded as samples.
        if (frames > remainingFrames)
            frames = remainingFrames;
        if (frames <= 0)
            return 0;
        scratch.resize(static_cast<size_t>(frames * blockAlign));
        // With a whole frame as the item size, fread counts complete frames, so a frame cut off by
        // the end of the file is not decoded.
        const size_t got = std::fread(scratch.data(), blockAlign, static_cast<size_t>(frames), file);
        // -1 means a stream error with no complete frame read; 0 means the end of the audio.
        // Frames that were read before an error are still delivered.
        if (got == 0 && std::ferror(file))
            return -1;
        const int64_t samples = static_cast<int64_t>(got) * info.channels;
        for (int64_t i = 0; i < samples; ++i)
            interleaved[i] = DecodeSample(scratch.data() + i * containerBytes, containerBytes, isFloat);
        remainingFrames -= static_cast<int64_t>(got);
        // A short read ends the stream: the next call returns 0 without trying the file again.
        if (got < static_cast<size_t>(frames))
            remainingFrames = 0;
        return static_cast<int64_t>(got);
    }

private:
    bool ReadFormat(int64_t size, const std::string& path, std::string& error)
    {
        // At most 40 bytes are needed. Open finds the next chunk from the declared size, so a
        // longer format chunk needs no skipping here, and bytes missing because the file ends
        // early stay zero.
        unsigned char fmt[40] = {};
        if (size < 16 || std::fread(fmt, 1, static_cast<size_t>(size < 40 ? size : 40), file) < 16)
        {
            error = path + ": WAV format chunk too short";
            return false;
        }
        uint16_t tag = Get16(fmt);
        const int32_t channels = Get16(fmt + 2);
        const uint32_t sampleRate = Get32(fmt + 4);
        blockAlign = Get16(fmt + 12);
        const int32_t bits = Get16(fmt + 14);
        if (tag == kFormatExtensible)
        {
            if (size < 40)
            {
                error = path + ": WAV extensible format chunk too short";
                return false;
            }
            // The sub-format GUID begins with the plain format tag.
            tag = Get16(fmt + 24);
        }
        if (tag != kFormatPcm && tag != kFormatFloat)
        {
            error = path + ": unsupported WAV sample encoding (format tag " + std::to_string(tag) + ")";
            return false;
        }
        if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        {
            error = path + ": the sample rate " + std::to_string(sampleRate) + " Hz is out of range (" +
                    std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz)";
            return false;
        }
        // The order matters: channels is known to be at least 1 before it is used as a divisor.
        if (channels < 1 || channels > kMaxChannels || blockAlign <= 0 || blockAlign % channels != 0)
        {
            error = path + ": WAV format chunk with invalid values";
            return false;
        }
        // The width comes from the frame size, not from the bit count, since samples may sit in a
        // wider container. Stereo with a frame of 8 bytes and 24 bits has 4-byte containers, and
        // is decoded and reported as 32-bit.
        containerBytes = blockAlign / channels;
        isFloat = tag == kFormatFloat;
        const bool supported = isFloat ? (containerBytes == 4 || containerBytes == 8)
                                       : (containerBytes >= 1 && containerBytes <= 4);
        if (!supported || bits > containerBytes * 8 || bits < 1)
        {
            error = path + ": unsupported WAV sample size (" + std::to_string(bits) + " bits)";
            return false;
        }
        info.channels = channels;
        info.sampleRate = static_cast<int32_t>(sampleRate);
        // 64-bit float and 8-bit PCM are both reported as Other.
        if (isFloat)
            info.format = containerBytes == 4 ? SampleFormat::Float32 : SampleFormat::Other;
        else
            info.format = containerBytes == 2   ? SampleFormat::Pcm16
                          : containerBytes == 3 ? SampleFormat::Pcm24
                          : containerBytes == 4 ? SampleFormat::Pcm32
                                                : SampleFormat::Other;
        return true;
    }

    std::FILE* file = nullptr;
    AudioFileInfo info;
    // Bytes in one frame, that is, one sample for every channel; containerBytes is the share of a
    // single channel.
    int32_t blockAlign = 0;
    int32_t containerBytes = 0;
    bool isFloat = false;
    int64_t remainingFrames = 0;
    std::vector<unsigned char> scratch;
};

class WavWriter final : public AudioFileWriter
{
public:
    // Closes a file the caller left open, but the error text is lost here. A caller that needs to
    // know whether the file is complete has to call Close itself.
    ~WavWriter() override
    {
        if (file != nullptr)
        {
            std::string ignored;
            Close(ignored);
        }
    }

    bool Open(const std::string& path, int32_t channelCount, int32_t sampleRate, SampleFormat format,
              std::string& error)
    {
        if (channelCount < 1 || channelCount > kMaxChannels || sampleRate < 1)
        {
            error = path + ": cannot write a WAV file with " + std::to_string(channelCount) +
                    " channels at " + std::to_string(sampleRate) + " Hz";
            return false;
        }
        channels = channelCount;
        switch (format)
        {
        case SampleFormat::Pcm16:
            bits = 16;
            break;
        case SampleFormat::Pcm24:
            bits = 24;
            break;
        case SampleFormat::Pcm32:
            bits = 32;
            break;
        case SampleFormat::Float32:
        case SampleFormat::Other:
            bits = 32;
            isFloat = true;
            break;
        }
        containerBytes = bits / 8;
        file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
        {
            error = "cannot create " + path + ": " + SystemErrorText(errno);
            return false;
        }
        // More than two channels, or more than 16 bits of integer, call for the extensible
        // header; readers of the plain one assume the old channel and bit rules there. IEEE float
        // keeps the plain 18-byte header with its cbSize at any channel count, as sox writes it:
        // sox warns about the extensible one with a float subformat.
        extensible = !isFloat && (channels > 2 || bits > 16);
        // The header goes out at once (a file that is being written holds it, as libsndfile's do).
        std::vector<unsigned char> header = BuildHeader(sampleRate, 0);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size() || std::fflush(file) != 0)
        {
            error = "cannot write " + path;
            return false;
        }
        headerBytes = static_cast<int64_t>(header.size());
        this->sampleRate = sampleRate;
        filePath = path;
        return true;
    }

    bool Write(const double* interleaved, int64_t frames) override
    {
        if (file == nullptr || failed)
            return false;
        const int64_t samples = frames * channels;
        // Checked before anything is written. Subtracting the header keeps the RIFF size, which
        // also covers the header, within 32 bits. For 16-bit stereo with its 44-byte header, the
        // limit is 1073741812 frames.
        if ((writtenFrames + frames) * channels * containerBytes > kMaxDataBytes - headerBytes)
        {
            failed = true;
            tooLarge = true;
            return false;
        }
        scratch.resize(static_cast<size_t>(samples * containerBytes));
        unsigned char* p = scratch.data();
        for (int64_t i = 0; i < samples; ++i, p += containerBytes)
        {
            if (isFloat)
            {
                // Float output is narrowed but not clipped, so values beyond full scale are kept.
                const float value = static_cast<float>(interleaved[i]);
                uint32_t word;
                std::memcpy(&word, &value, sizeof(word));
                Put32(p, word);
                continue;
            }
            // The unsigned cast keeps the two's complement bits, of which the loop stores the low
            // bytes: -1 at 24 bits is written as FF FF FF.
            const uint32_t word = static_cast<uint32_t>(QuantizeSample(interleaved[i], bits));
            for (int b = 0; b < containerBytes; ++b)
                p[b] = static_cast<unsigned char>(word >> (8 * b));
        }
        if (std::fwrite(scratch.data(), 1, scratch.size(), file) != scratch.size())
        {
            failed = true;
            // Saved at once, because later library calls may change errno before Close builds the
            // message.
            writeErrno = errno;
            return false;
        }
        writtenFrames += frames;
        return true;
    }

    bool Close(std::string& error) override
    {
        // A repeated call returns the result of the first one and leaves error untouched.
        if (file == nullptr)
            return !failed;
        bool ok = !failed;
        const int64_t dataBytes = writtenFrames * channels * containerBytes;
        // Only 24-bit audio with an odd channel count can end on an odd byte: three mono frames
        // make 9 bytes and get one pad byte.
        if (ok && (dataBytes & 1) != 0)
            ok = std::fputc(0, file) != EOF;
        if (ok)
        {
            const std::vector<unsigned char> header = BuildHeader(sampleRate, dataBytes);
            ok = SeekTo(file, 0) && std::fwrite(header.data(), 1, header.size(), file) == header.size();
        }
        if (!ok && writeErrno == 0)
            writeErrno = errno;
        // Closing flushes buffered data, so a full disk may show up only here. It runs after
        // earlier failures as well, so that the handle is released.
        const bool closed = std::fclose(file) == 0;
        if (!closed && writeErrno == 0)
            writeErrno = errno;
        ok = closed && ok;
        file = nullptr;
        if (!ok)
        {
            // The size limit is asked about first, because no system call failed in that case and
            // errno says nothing about it.
            error = tooLarge ? filePath + ": more than 4 GiB of audio does not fit a WAV file"
                             : "cannot write " + filePath +
                                   (writeErrno != 0 ? ": " + SystemErrorText(writeErrno) : "");
            failed = true;
        }
        return ok;
    }

private:
    // The header for dataBytes bytes of audio: RIFF, fmt (plain or extensible), fact for float
    // samples, and the data chunk's own header.
    std::vector<unsigned char> BuildHeader(int32_t rate, int64_t dataBytes) const
    {
        // The length depends only on extensible and isFloat, which stay fixed after Open, so both
        // calls return equally long headers. Plain PCM takes 44 bytes, plain float 58, extensible
        // PCM 68 and extensible float 80.
        const uint32_t fmtSize = extensible ? 40 : (isFloat ? 18 : 16);
        const bool withFact = isFloat;
        const uint32_t size = 12 + 8 + fmtSize + (withFact ? 12 : 0) + 8;
        std::vector<unsigned char> h(size, 0);
        unsigned char* p = h.data();
        const int64_t padded = dataBytes + (dataBytes & 1);
        std::memcpy(p, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes but includes the pad byte, while the data
        // size further down does not. With a 44-byte header, 999 bytes of audio give 36 + 1000 =
        // 1036.
        Put32(p + 4, static_cast<uint32_t>(size - 8 + padded));
        std::memcpy(p + 8, "WAVE", 4);
        p += 12;
        std::memcpy(p, "fmt ", 4);
        Put32(p + 4, fmtSize);
        const uint16_t tag = isFloat ? kFormatFloat : kFormatPcm;
        Put16(p + 8, extensible ? kFormatExtensible : tag);
        Put16(p + 10, static_cast<uint32_t>(channels));
        Put32(p + 12, static_cast<uint32_t>(rate));
        // Bytes per second: 48000 Hz in 16-bit stereo gives 192000.
        Put32(p + 16, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels * containerBytes));
        Put16(p + 20, static_cast<uint32_t>(channels * containerBytes));
        Put16(p + 22, static_cast<uint32_t>(bits));
        // The length of the format extension that follows: 0 for plain float, 22 for the
        // extensible form.
        if (fmtSize >= 18)
            Put16(p + 24, fmtSize - 18);
        // The tag field above only says extensible, so the actual encoding goes into the
        // sub-format below. In the speaker mask, mono gets the front centre bit, 0x4.
        if (extensible)
        {
            Put16(p + 26, static_cast<uint32_t>(bits));
            // Front left and right for stereo, otherwise no speaker positions.
            Put32(p + 28, channels == 2 ? 0x3u : (channels == 1 ? 0x4u : 0u));
            // KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT: the tag, then the fixed GUID tail.
            static const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            Put16(p + 32, tag);
            std::memcpy(p + 34, tail, sizeof(tail));
        }
        p += 8 + fmtSize;
        if (withFact)
        {
            std::memcpy(p, "fact", 4);
            Put32(p + 4, 4);
            // The fact chunk holds the number of frames, not of single samples across the
            // channels.
            Put32(p + 8, static_cast<uint32_t>(dataBytes / (channels * containerBytes)));
            p += 12;
        }
        std::memcpy(p, "data", 4);
        Put32(p + 4, static_cast<uint32_t>(dataBytes));
        return h;
    }

    std::FILE* file = nullptr;
    std::string filePath;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int bits = 16;
    int containerBytes = 2;
    bool isFloat = false;
    bool extensible = false;
    bool failed = false;
    bool tooLarge = false;
    int writeErrno = 0; // the system's reason for the first failed write
    int64_t headerBytes = 0;
    // Frames written in full. The size limit and the final header are both worked out from this
    // count.
    int64_t writtenFrames = 0;
    std::vector<unsigned char> scratch;
};

} // namespace

// Returns null with error set on failure; the reader is then destroyed, which closes the file if
// it was opened.
std::unique_ptr<AudioFileReader> OpenWavReader(const std::string& path, std::string& error)
{
    auto reader = std::make_unique<WavReader>();
    if (!reader->Open(path, error))
        return nullptr;
    return reader;
}

// On failure the result is null and error is set, but an empty or partial file may already exist
// at path, since it is created before the header is written.
std::unique_ptr<AudioFileWriter> OpenWavWriter(const std::string& path, int32_t channels, int32_t sampleRate,
                                               SampleFormat format, std::string& error)
{
    auto writer = std::make_unique<WavWriter>();
    if (!writer->Open(path, channels, sampleRate, format, error))
        return nullptr;
    return writer;
}

} // namespace host
