// A fuzz target built as an ordinary test program: every file of its seed corpus and of its
// regressions (inputs that once made it fail) goes through the target's checks once, in every
// build, sanitized or not. A failed check aborts with its message, which fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.string().c_str(), "rb"))
    {
        uint8_t block[4096];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

int ReplayFolder(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& path : FilesIn(folder))
    {
        const std::vector<uint8_t> bytes = ReadFile(path);
        // libFuzzer never hands over a null pointer, even for an empty input.
        static const uint8_t none = 0;
        std::fprintf(stderr, "replaying %s\n", path.string().c_str());
        LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
        ++count;
    }
    return count;
}
} // namespace

TEST(FuzzReplay, SeedCorpus)
{
    EXPECT_GT(ReplayFolder(GRAVLEN_FUZZ_CORPUS), 0) << "no seeds in " << GRAVLEN_FUZZ_CORPUS;
}

TEST(FuzzReplay, Regressions)
{
    // A target without a regression yet has no folder: nothing to replay.
    ReplayFolder(GRAVLEN_FUZZ_REGRESSIONS);
}
