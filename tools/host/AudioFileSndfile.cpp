// The audio file backend of the Linux build: libsndfile, which reads every format it knows and
// writes the container the output file's extension names.
#include "AudioFile.h"

#include <sndfile.h>

#include "Platform.h"
#include "WavFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace host
{
namespace
{

// libsndfile's text for an error, as a clause after a colon: "System error : No space left on
// device." becomes "no space left on device".
std::string SndfileText(const char* text)
{
    std::string clause = text != nullptr ? text : "";
    const std::string systemPrefix = "System error : ";
    if (clause.compare(0, systemPrefix.size(), systemPrefix) == 0)
        clause.erase(0, systemPrefix.size());
    // Strips any mix of trailing stops, newlines and spaces. This can leave nothing, so the first
    // character is touched only after another check for empty.
    while (!clause.empty() && (clause.back() == '.' || clause.back() == '\n' || clause.back() == ' '))
        clause.pop_back();
    if (!clause.empty())
        clause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(clause[0])));
    return clause;
}

SampleFormat FormatFromSubtype(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_16:
        return SampleFormat::Pcm16;
    case SF_FORMAT_PCM_24:
        return SampleFormat::Pcm24;
    case SF_FORMAT_PCM_32:
        return SampleFormat::Pcm32;
    case SF_FORMAT_FLOAT:
        return SampleFormat::Float32;
    // Such files are still read as doubles; only their label is Other.
    default:
        return SampleFormat::Other;
    }
}

// Gives only the encoding half of a libsndfile format code. The caller combines it with a
// container code, and handles Other itself by choosing Vorbis.
int SubtypeFromFormat(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::Pcm16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::Pcm32:
        return SF_FORMAT_PCM_32;
    case SampleFormat::Float32:
    case SampleFormat::Other:
        break;
    }
    return SF_FORMAT_FLOAT;
}

// A container this build writes: the extensions that name it and the sample formats it holds,
// the first being the one taken when the wanted one does not fit.
struct Container
{
    // The libsndfile container code, without an encoding.
    int format;
    const char* name;
    std::vector<const char*> extensions;
    std::vector<SampleFormat> formats; // empty: only the container's own encoding (Vorbis)
};

// Drives both the extension lookup and the error texts, so a new row extends both. Extensions are
// written in small letters without a dot, to match LowerExtension. The table is built on the first
// call and then stays put, which lets ChooseOutputFormat keep a pointer into it.
const std::vector<Container>& Containers()
{
    using F = SampleFormat;
    static const std::vector<Container> containers = {
        {SF_FORMAT_WAV, "WAV", {"wav"}, {F::Float32, F::Pcm16, F::Pcm24, F::Pcm32}},
        {SF_FORMAT_W64, "Wave64", {"w64"}, {F::Float32, F::Pcm16, F::Pcm24, F::Pcm32}},
        {SF_FORMAT_AIFF, "AIFF", {"aif", "aiff"}, {F::Float32, F::Pcm16, F::Pcm24, F::Pcm32}},
        {SF_FORMAT_CAF, "CAF", {"caf"}, {F::Float32, F::Pcm16, F::Pcm24, F::Pcm32}},
        {SF_FORMAT_FLAC, "FLAC", {"flac"}, {F::Pcm24, F::Pcm16}},
        {SF_FORMAT_OGG, "Ogg Vorbis", {"ogg", "oga"}, {}},
    };
    return containers;
}

// Joins the extensions for an error text: ".wav, .w64, .aif, .aiff" and so on.
std::string Extensions()
{
    std::string list;
    for (const Container& container : Containers())
        for (const char* extension : container.extensions)
            list += std::string(list.empty() ? "." : ", .") + extension;
    return list;
}

std::string FormatList(const Container& container)
{
    if (container.formats.empty())
        return "only its own lossy encoding (--format same)";
    std::string list;
    for (SampleFormat format : container.formats)
        list += std::string(list.empty() ? "" : ", ") + SampleFormatName(format);
    return list;
}

class SndfileReader final : public AudioFileReader
{
public:
    // Takes over the open handle, which the destructor closes.
    explicit SndfileReader(SNDFILE* file, const SF_INFO& sfInfo) : file(file)
    {
        info.channels = sfInfo.channels;
        info.sampleRate = sfInfo.samplerate;
        info.frames = sfInfo.frames;
        // The format code packs container and encoding together; the mask leaves the encoding.
        info.format = FormatFromSubtype(sfInfo.format & SF_FORMAT_SUBMASK);
    }
    ~SndfileReader() override { sf_close(file); }

    const AudioFileInfo& Info() const override { return info; }

    int64_t Read(double* interleaved, int64_t frames) override
    {
        // The readf call counts frames, not single samples. Zero can mean the end or an error, and
        // only sf_error tells them apart. Frames read before an error are still returned.
        const sf_count_t got = sf_readf_double(file, interleaved, frames);
        if (got == 0 && sf_error(file) != SF_ERR_NO_ERROR)
            return -1;
        return got;
    }

    std::string ErrorText() const override { return SndfileText(sf_strerror(file)); }

private:
    SNDFILE* file;
    AudioFileInfo info;
};

class SndfileWriter final : public AudioFileWriter
{
public:
    SndfileWriter(SNDFILE* file, std::string path, int32_t channels, bool integer)
        : file(file), path(std::move(path)), channels(channels), integer(integer)
    {
    }
    ~SndfileWriter() override
    {
        // Reached with an open file only when Close was not called. The result is dropped here, so
        // a caller that needs to know whether the file is complete must call Close.
        if (file != nullptr)
            sf_close(file);
    }

    bool Write(const double* interleaved, int64_t frames) override
    {
        // After one failed write nothing more is written, so writeError keeps the first cause.
        if (file == nullptr || !writeError.empty())
            return false;
        const double* samples = interleaved;
        // The caller's samples are const, so NaN is replaced in a copy. The scratch buffer is a
        // member and keeps its memory from block to block. Float and Vorbis output skips the copy.
        if (integer)
        {
            // NaN has no integer value: it is written as silence.
            scratch.assign(interleaved, interleaved + frames * channels);
            for (double& sample : scratch)
                if (std::isnan(sample))
                    sample = 0.0;
            samples = scratch.data();
        }
        // A short count, as on a full disk, is a failure too.
        if (sf_writef_double(file, samples, frames) == frames)
            return true;
        // The text is fetched now because Close gives up the handle before it builds its message.
        writeError = SndfileText(sf_strerror(file));
        return false;
    }

    bool Close(std::string& error) override
    {
        // A repeated Close repeats only whether writing had failed, and leaves error as it is.
        if (file == nullptr)
            return writeError.empty();
        // The file is closed even after a failed write, so the handle is released either way.
        // Clearing the pointer keeps the destructor from closing it twice.
        const int result = sf_close(file);
        file = nullptr;
        // The write error goes first, being the earlier cause.
        if (!writeError.empty())
        {
            error = "cannot write " + path + ": " + writeError;
            return false;
        }
        if (result != 0)
        {
            // The handle is gone, so the text comes from the error number alone.
            error = "cannot complete " + path + ": " + sf_error_number(result);
            return false;
        }
        return true;
    }

private:
    SNDFILE* file;
    std::string path;
    int32_t channels;
    bool integer;
    std::string writeError; // libsndfile's text for the first failed write
    std::vector<double> scratch;
};

} // namespace

std::unique_ptr<AudioFileReader> OpenAudioFileReader(const std::string& path, std::string& error)
{
    // libsndfile reports every failure to open as an unknown format: ask the system first.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
    {
        error = "cannot open " + path + ": " + SystemErrorText(errno);
        return nullptr;
    }
    // For reading, libsndfile expects a zeroed format and fills in the fields itself.
    SF_INFO sfInfo = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    if (file == nullptr)
    {
        // libsndfile refuses a WAV file with an absurd sample rate as an incomplete description;
        // our own codec reads the header and can say what is wrong.
        std::string wavError;
        // The match depends on the words "sample rate" in the codec's message; if they changed,
        // such files would get the general text below. Any other complaint from the codec is
        // ignored, since the file need not be a WAV at all.
        if (!OpenWavReader(path, wavError) && wavError.find("sample rate") != std::string::npos)
        {
            error = wavError;
            return nullptr;
        }
        // With no handle, sf_strerror(nullptr) gives the reason for the last failed open.
        error = path + ": unsupported or unreadable audio file (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1)
    {
        // No reader owns the handle yet, so it is closed by hand.
        sf_close(file);
        error = path + ": audio file without channels or sample rate";
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, sfInfo);
}

bool ChooseOutputFormat(const std::string& path, int32_t channels, int32_t sampleRate, SampleFormat wanted,
                        bool exact, OutputChoice& choice, std::string& error)
{
    const std::string extension = LowerExtension(path);
    const Container* container = nullptr;
    // No extension appears twice in the table, so at most one container matches.
    for (const Container& candidate : Containers())
        for (const char* name : candidate.extensions)
            if (extension == name)
                container = &candidate;
    if (container == nullptr)
    {
        error = path + ": cannot write " +
                (extension.empty() ? "a file without an extension" : "." + extension + " files") +
                "; this build writes " + Extensions();
        return false;
    }
    // Other survives only for a container with an empty format list, and means its own encoding.
    SampleFormat format = SampleFormat::Other;
    if (!container->formats.empty())
    {
        // Starts from the container's first format and replaces it if the wanted one is held. For
        // .flac, Float32 ends as Pcm24, while Pcm16 stays Pcm16.
        format = container->formats.front();
        for (SampleFormat held : container->formats)
            if (held == wanted)
                format = held;
    }
    // For Ogg the format is Other, so an exact request for 16-bit PCM fails here and one for Other
    // passes.
    if (exact && format != wanted)
    {
        error = path + ": " + container->name + " cannot hold " + SampleFormatName(wanted) + "; it holds " +
                FormatList(*container);
        return false;
    }
    SF_INFO sfInfo = {};
    sfInfo.channels = channels;
    sfInfo.samplerate = sampleRate;
    sfInfo.format =
        container->format | (format == SampleFormat::Other ? SF_FORMAT_VORBIS : SubtypeFromFormat(format));
    // The table already pairs containers with encodings they hold, so a refusal is put down to
    // channels or rate: FLAC, for example, takes no more than 8 channels.
    if (!sf_format_check(&sfInfo))
    {
        error = path + ": " + container->name + " cannot hold " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz";
        return false;
    }
    // The choice is filled in only after all checks have passed; on failure the caller's object is
    // unchanged.
    choice.channels = channels;
    choice.sampleRate = sampleRate;
    choice.format = format;
    choice.backendFormat = sfInfo.format;
    // Ogg Vorbis is named alone, as its encoding is part of the name.
    choice.description = std::string(container->name) +
                         (format == SampleFormat::Other ? "" : std::string(", ") + SampleFormatName(format));
    return true;
}

std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, const OutputChoice& choice,
                                                     std::string& error)
{
    // IEEE float WAV through our own codec: libsndfile writes its fmt chunk without the cbSize
    // field every format but PCM must have (readers such as sox warn about it); ours writes the
    // 18-byte chunk and the fact chunk.
    if ((choice.backendFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
        choice.format == SampleFormat::Float32)
        return OpenWavWriter(path, choice.channels, choice.sampleRate, choice.format, error);
    SF_INFO sfInfo = {};
    sfInfo.channels = choice.channels;
    sfInfo.samplerate = choice.sampleRate;
    sfInfo.format = choice.backendFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &sfInfo);
    if (file == nullptr)
    {
        error = "cannot create " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // Integer formats clip instead of wrapping around when a plug-in goes above full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const bool integer = choice.format == SampleFormat::Pcm16 || choice.format == SampleFormat::Pcm24 ||
                         choice.format == SampleFormat::Pcm32;
    return std::make_unique<SndfileWriter>(file, path, choice.channels, integer);
}

} // namespace host
