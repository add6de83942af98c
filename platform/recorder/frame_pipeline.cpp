/*
 * Carries presented frames through a fixed set of slots that circulate between three threads. The
 * caller fills a free slot and sends it, the scaling thread makes the encoder's picture of it, and
 * the encoding thread writes that and frees the slot again; just the slots' indices pass through
 * the queues. A slot belongs to the thread that popped its index until it pushes it on, so its
 * contents need no lock. After a failure or an abandon the threads skip the work but keep the
 * indices moving, so that nobody waits for ever. Open comes first, then the frames, then Finish or
 * Abandon.
 */
#include "platform/recorder/frame_pipeline.h"

#include <pthread.h>
#include <algorithm>
#include <csignal>

#include "platform/display.h"
#include "platform/recorder/media_writer.h"
#include "platform/recorder/picture_scaler.h"

namespace {

// Frames in flight between the threads: enough to ride out an encoder's
// uneven pace, few enough to hold the renderer close behind; fewer for
// the largest pictures, so that they do not take gigabytes.
constexpr int MostSlots = 8;
constexpr int FewestSlots = 3;
constexpr std::size_t SlotPictureBytes = 256u << 20;
// Not a slot index; it follows the last frame through toScale_ and toEncode_ and ends each
// thread's loop.
constexpr int EndOfFrames = -1;

// The threads leave the signals to the main thread, whose handlers know
// the terminal; the encoder's own threads inherit that.
template <class Body>
std::thread ThreadWithoutSignals(Body body)
{
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, signal);
    // A new thread inherits its creator's mask, so the caller blocks the signals just for the
    // start and then gets its own mask back.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::thread thread(body);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace

struct FramePipeline::Slot {
    PipelineFrame frame{std::vector<std::uint32_t>(ScreenBytes),
                        std::vector<std::uint8_t>(ScreenBytes),
                        std::vector<std::uint8_t>(256 * 3),
                        std::vector<std::uint32_t>(256),
                        {}};
    AVFrame* picture = nullptr;
};

FramePipeline::FramePipeline() = default;

FramePipeline::~FramePipeline()
{
    Abandon();
}

bool FramePipeline::Open(const RecordingFormat& format, const std::string& path, int width, int height,
                         int framesPerSecond, int samplesPerSecond, Look look, std::string& error)
{
    // Set before anything can fail, so that Abandon also clears up after an Open that stopped
    // halfway.
    opened_ = true;
    writer_ = std::make_unique<MediaWriter>();
    scaler_ = std::make_unique<PictureScaler>();
    if (!writer_->Open(format, path, width, height, framesPerSecond, samplesPerSecond, error)) return false;
    if (!scaler_->Open(width, height, writer_->PictureFormat(), look)) {
        error = "libswscale cannot scale to " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // Four bytes a pixel, the most a picture format here takes. At 1600 x 1200 that is 7,680,000
    // bytes, 34 pictures fit the budget and the count is held to 8; at 7680 x 4320 two fit and it
    // is raised to 3.
    const std::size_t pictureBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int slotCount =
        static_cast<int>(std::clamp<std::size_t>(SlotPictureBytes / pictureBytes, FewestSlots, MostSlots));
    // Sized once, before the threads start: FreeFrame hands out references into it and Send finds
    // a slot by its address.
    slots_.resize(static_cast<std::size_t>(slotCount));
    for (int i = 0; i < slotCount; ++i) {
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        slot.picture = av_frame_alloc();
        if (slot.picture == nullptr) {
            error = "out of memory";
            return false;
        }
        slot.picture->format = writer_->PictureFormat();
        slot.picture->width = width;
        slot.picture->height = height;
        if (av_frame_get_buffer(slot.picture, 0) < 0) {
            error = "out of memory";
            return false;
        }
        freeSlots_.Push(i);
    }
    failed_ = false;
    abandon_ = false;
    framesWritten_ = 0;
    scaleThread_ = ThreadWithoutSignals([this] { ScaleFrames(); });
    encodeThread_ = ThreadWithoutSignals([this] { EncodeFrames(); });
    return true;
}

PipelineFrame& FramePipeline::FreeFrame()
{
    return slots_[static_cast<std::size_t>(freeSlots_.Pop())].frame;
}

// The frame must be the very object FreeFrame returned; a copy matches no slot.
void FramePipeline::Send(PipelineFrame& frame)
{
    const auto slot =
        std::find_if(slots_.begin(), slots_.end(), [&frame](const Slot& s) { return &s.frame == &frame; });
    toScale_.Push(static_cast<int>(slot - slots_.begin()));
}

std::string FramePipeline::Error()
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

void FramePipeline::SetFailure(const std::string& reason)
{
    std::lock_guard lock(errorMutex_);
    // The first reason stays, and it is in place before failed_ tells the other threads.
    if (error_.empty()) error_ = reason;
    failed_ = true;
}

void FramePipeline::ScaleFrames()
{
    for (;;) {
        const int index = toScale_.Pop();
        if (index == EndOfFrames) break;
        Slot& slot = slots_[static_cast<std::size_t>(index)];
        if (!failed_ && !abandon_) {
            // An encoder may still hold the last picture in this slot.
            if (av_frame_make_writable(slot.picture) < 0) {
                SetFailure("out of memory");
            } else {
                scaler_->Scale(slot.frame.pixels.data(), slot.frame.screen.data(), slot.frame.palette.data(),
                               slot.frame.colours.data(), slot.picture);
            }
        }
        // Passed on even when skipped, or the slot would never get back to freeSlots_ and
        // FreeFrame would wait for ever.
        toEncode_.Push(index);
    }
    toEncode_.Push(EndOfFrames);
}

void FramePipeline::EncodeFrames()
{
    std::string error;
    for (;;) {
        const int index = toEncode_.Pop();
        if (index == EndOfFrames) break;
        Slot& slot = slots_[static_cast<std::size_t>(index)];
        if (!failed_ && !abandon_) {
            const int frames = static_cast<int>(slot.frame.samples.size() / 2);
            if (writer_->WriteFrame(slot.picture, slot.frame.samples.data(), frames, error)) {
                // Counts frames the writer took; with grouped encoders their packets may still be
                // on the way.
                ++framesWritten_;
            } else {
                SetFailure(error);
            }
        }
        freeSlots_.Push(index);
    }
    if (!failed_ && !abandon_ && !writer_->Finish(error)) SetFailure(error);
}

// With abandon_ set the threads throw the rest away.
void FramePipeline::StopThreads()
{
    if (!scaleThread_.joinable()) return;
    toScale_.Push(EndOfFrames);
    scaleThread_.join();
    if (encodeThread_.joinable()) encodeThread_.join();
}

void FramePipeline::Release()
{
    for (Slot& slot : slots_) av_frame_free(&slot.picture);
    slots_.clear();
    writer_.reset();
    scaler_.reset();
    toScale_.Clear();
    toEncode_.Clear();
    freeSlots_.Clear();
    opened_ = false;
}

bool FramePipeline::Finish(std::string& error)
{
    StopThreads();
    // Read after the join, when neither thread can still set it.
    const bool finished = !failed_;
    if (!finished) error = Error();
    Release();
    return finished;
}

void FramePipeline::Abandon()
{
    if (!opened_) return;
    // Set before the end marker goes in, so that frames still queued are skipped.
    abandon_ = true;
    StopThreads();
    Release();
}
