// The whole song through the kit's own operations, as the recorder drives
// them, so that what two builds mix can be compared sample for sample.
#include <algorithm>

#include "platform/files.h"
#include "platform/kit.h"

namespace {

// Rows and the wrap are looked at only between chunks, so the frames noted for them can be up to
// 64 later than the change itself.
constexpr int ChunkFrames = 64;

}  // namespace

// Starts the driver, loads the module and mixes until maxFrames, or until framesAfterWrap past the
// first wrap if that comes sooner. A failed start gives an empty mix, yet KitRelease and
// KitMixForRecording(0) still run.
KitSongMix MixSongThroughKit(std::string_view driverFile, std::string_view moduleFile, int rate,
                             std::uint64_t framesAfterWrap, std::uint64_t maxFrames)
{
    KitSongMix mix;
    KitMixForRecording(rate);
    std::uint16_t baseAddr = 0xFFFF, loadFlags = 0;
    std::uint8_t irqLine = 255, dmaChannel = 255;
    std::uint8_t header[KitModuleHeaderBytes];
    InputFile module;
    const bool started = KitStart(driverFile, 0, 45, 4096, baseAddr, irqLine, dmaChannel) == 0 &&
        module.Open(moduleFile) && KitLoadModule(module, 0, loadFlags, header) == 0;
    if (started) {
        KitStartOutput(2, 0);
        KitStartMusic();
        std::uint64_t frames = 0;
        std::uint64_t end = maxFrames;
        while (frames < end) {
            const auto chunk = static_cast<int>(std::min<std::uint64_t>(ChunkFrames, end - frames));
            // Two samples a frame: after 64 frames the next chunk is written from index 128.
            mix.samples.resize(static_cast<std::size_t>(2 * (frames + chunk)));
            KitMix(mix.samples.data() + 2 * frames, chunk);
            frames += static_cast<std::uint64_t>(chunk);
            const std::uint8_t order = KitOrder(255), row = KitRow();
            if (mix.rowStarts.empty() || mix.rowStarts.back().order != order || mix.rowStarts.back().row != row) {
                mix.rowStarts.push_back({frames, order, row});
            }
            // Only the first wrap counts: seen at frame 6400 with framesAfterWrap 1000, it moves
            // the end to 7400 unless maxFrames is lower.
            if (mix.wrapFrame == 0 && MusicLoops(255) > 0) {
                mix.wrapFrame = frames;
                end = std::min(maxFrames, frames + framesAfterWrap);
            }
        }
        KitStopMusic();
        KitStopOutput();
    }
    KitRelease();
    KitMixForRecording(0);
    return mix;
}
