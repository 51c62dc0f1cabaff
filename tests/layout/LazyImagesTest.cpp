// Gravlen's images as a host meets them: an instance whose editor never shows has read and decoded
// nothing; the first paint decodes every image, on the window's thread and outside the plug-in
// lock, so audio running meanwhile never waits; and it shows exactly the picture the editor has
// always shown on opening.
//
// One test, because the image cache lives as long as the process: whatever ran before in the
// same process would already have decoded the images.
#include "BitmapCache.h"
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenEditor.h"
#include "IEffectVST.h"
#include "IGraphicsOffscreen.h"
#include "PlatformGraphics.h"
#include "VstInterface.h"
#include "kit/KitPng.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Blocks of the audio thread so far.
std::atomic<int64_t> audioBlocks{0};
// While set, every decode first waits for the audio thread to get this many more blocks through.
std::atomic<int64_t> blocksDuringDecode{0};
std::atomic<int32_t> decodesThatSawNoAudio{0};
std::atomic<int32_t> headersRead{0};

constexpr auto kHangTimeout = std::chrono::seconds(20);

// The editor the effect makes, with the decode held up until audio has moved on. Were the
// decode to hold a lock the audio thread takes, the two would wait for each other until the
// timeout.
class WatchedGraphics : public IGraphicsOffscreen
{
public:
    using IGraphicsOffscreen::IGraphicsOffscreen;

    KitBitmap* LoadResourceBitmap(int32_t resourceId, const char* name) override
    {
        const int64_t wanted = blocksDuringDecode.load();
        if (wanted > 0)
        {
            const int64_t until = audioBlocks.load() + wanted;
            const auto deadline = std::chrono::steady_clock::now() + kHangTimeout;
            while (audioBlocks.load() < until && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (audioBlocks.load() < until)
                ++decodesThatSawNoAudio;
        }
        return IGraphicsOffscreen::LoadResourceBitmap(resourceId, name);
    }

    bool ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                int32_t& height) override
    {
        ++headersRead;
        return IGraphicsOffscreen::ReadResourceBitmapSize(resourceId, name, width, height);
    }
};

std::unique_ptr<KitBitmap> ReadReference(const char* file)
{
    std::ifstream in(std::string(LAYOUT_REFERENCE_DIR) + "/" + file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::unique_ptr<KitBitmap>(KitLoadPngFromMemory(bytes.data(), bytes.size()));
}

// Pixels of the surface that differ from the reference, and the first of them.
struct Difference
{
    int32_t count = 0;
    int32_t x = -1, y = -1;
};

Difference Compare(const KitBitmap& surface, const KitBitmap& reference)
{
    Difference d;
    for (int32_t y = 0; y < surface.Height(); ++y)
        for (int32_t x = 0; x < surface.Width(); ++x)
            if (surface.Row(y)[x] != reference.Row(y)[x] && d.count++ == 0)
            {
                d.x = x;
                d.y = y;
            }
    return d;
}
} // namespace

// The effect's editor object is made here instead of by the library's window-less default.
IGraphics* CreatePlatformGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
{
    return new WatchedGraphics(plugin, width, height, frameRate);
}

TEST(LazyImages, NothingIsDecodedUntilTheFirstPaintWhichAudioNeverWaitsFor)
{
    // A host scanning and using an instance without showing its editor.
    IEffectBase* created = CreateEffect();
    ASSERT_NE(created, nullptr);
    std::unique_ptr<IEffectVST> adapter(new IEffectVST(nullptr, created));
    IEffectBase* effect = adapter->Plugin();
    AEffect* vst = adapter->Effect();
    vst->dispatcher(vst, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    vst->dispatcher(vst, effSetBlockSize, 0, 64, nullptr, 0.0f);
    vst->dispatcher(vst, effMainsChanged, 0, 1, nullptr, 0.0f);
    vst->setParameter(vst, kParamCompress, 0.4f);
    std::vector<double> left(64, 0.0), right(64, 0.0);
    double* channels[4] = {left.data(), right.data(), nullptr, nullptr};
    vst->processDoubleReplacing(vst, channels, channels, 64);
    EXPECT_EQ(BitmapCacheCount(), kGravlenImageCount) << "every image is known by its size";
    EXPECT_EQ(BitmapCacheDecodedCount(), 0) << "but none is decoded";
    EXPECT_EQ(headersRead.load(), 0) << "the sizes come from the image table, no stored file is read";

    // Silence keeps flowing on the audio thread while the host opens the editor and the window
    // paints for the first time.
    std::atomic<bool> playing{true};
    std::thread audio(
        [&]
        {
            std::vector<double> l(64, 0.0), r(64, 0.0);
            double* io[4] = {l.data(), r.data(), nullptr, nullptr};
            while (playing.load())
            {
                vst->processDoubleReplacing(vst, io, io, 64);
                ++audioBlocks;
            }
        });
    blocksDuringDecode = 8;
    ERect* rect = nullptr;
    vst->dispatcher(vst, effEditGetRect, 0, 0, &rect, 0.0f);
    vst->dispatcher(vst, effEditOpen, 0, 0, nullptr, 0.0f); // no window here; the paint is the open
    auto* graphics = dynamic_cast<IGraphics*>(effect->Editor());
    ASSERT_NE(graphics, nullptr);
    graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
    blocksDuringDecode = 0;
    playing = false;
    audio.join();
    EXPECT_EQ(decodesThatSawNoAudio.load(), 0) << "the audio thread waited for the decode";
    EXPECT_EQ(BitmapCacheDecodedCount(), kGravlenImageCount);

    const std::unique_ptr<KitBitmap> reference = ReadReference("editor-opened.png");
    ASSERT_NE(reference, nullptr);
    const KitBitmap& surface = *graphics->DrawSurface();
    ASSERT_EQ(surface.Width(), reference->Width());
    ASSERT_EQ(surface.Height(), reference->Height());
    const Difference d = Compare(surface, *reference);
    EXPECT_EQ(d.count, 0) << "first difference at (" << d.x << ", " << d.y << ")";

    // A second instance and its first paint reuse what the first decoded.
    std::unique_ptr<Gravlen> second(static_cast<Gravlen*>(CreateEffect()));
    auto* secondGraphics = dynamic_cast<IGraphics*>(second->Editor());
    ASSERT_NE(secondGraphics, nullptr);
    EXPECT_EQ(secondGraphics->DecodeImages(), 0);
    EXPECT_EQ(BitmapCacheCount(), kGravlenImageCount);
}
