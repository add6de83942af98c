// The recording's threads: frames handed over on the main thread, one
// thread scaling their pictures, another encoding and writing them (the
// archive's encoders have threads of their own under it), so that the
// effects go on rendering meanwhile.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt_monitor.h"
#include "platform/recorder/recording_format.h"
#include "platform/recorder/slot_queue.h"

class MediaWriter;
class PictureScaler;
struct AVFrame;

// A frame as the main thread fills it: 320 x 200 pixels of 0x00RRGGBB as
// shown, the indices and 6-bit palette as made (for a format that keeps
// them), and the interleaved stereo samples that end with it.
struct PipelineFrame {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> screen;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint32_t> colours;  // as shown, for a monitor's picture
    std::vector<std::int16_t> samples;
};

class FramePipeline {
public:
    FramePipeline();
    // Abandons what is in flight: the threads are joined on every way out,
    // an exit() from inside a library's handler too.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The encoders, the file at path and the threads. False with the reason.
    bool Open(const RecordingFormat& format, const std::string& path, int width, int height, int framesPerSecond,
              int samplesPerSecond, Look look, std::string& error);
    bool Opened() const { return opened_; }

    // A frame to fill, once the threads are done with it (waits for one).
    PipelineFrame& FreeFrame();
    // The frame from FreeFrame, filled, on its way to the file.
    void Send(PipelineFrame& frame);

    // A thread failed; the reason, once.
    bool Failed() const { return failed_; }
    std::string Error();
    std::int64_t FramesWritten() const { return framesWritten_; }

    // Every frame sent encoded, the file finished and closed, the threads
    // gone. False with the reason.
    bool Finish(std::string& error);
    // The threads stopped with the rest thrown away, everything freed.
    void Abandon();

private:
    struct Slot;
    void ScaleFrames();
    void EncodeFrames();
    void SetFailure(const std::string& reason);
    void StopThreads();
    void Release();

    std::unique_ptr<MediaWriter> writer_;
    std::unique_ptr<PictureScaler> scaler_;
    std::vector<Slot> slots_;
    SlotQueue freeSlots_, toScale_, toEncode_;
    std::thread scaleThread_, encodeThread_;
    bool opened_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<bool> abandon_{false};
    std::mutex errorMutex_;
    std::string error_;
    std::atomic<std::int64_t> framesWritten_{0};
};
