// A video coded in groups of pictures on several threads, for an encoder
// that has no threads of its own and whose key frames refer to nothing
// before them (ZMBV: a key frame starts its zlib stream afresh). Group g,
// the pictures from g * groupFrames on, goes to encoder g % count, each on
// a thread of its own; the packets come back in the pictures' order.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class GroupEncoder {
public:
    GroupEncoder();
    GroupEncoder(const GroupEncoder&) = delete;
    GroupEncoder& operator=(const GroupEncoder&) = delete;
    // The threads stopped, what is in flight and the encoders freed.
    ~GroupEncoder();

    // Takes the encoders, opened with the same settings, each of which
    // makes a key frame of every groupFrames-th picture it is given and
    // one packet for each picture at once; a thread for each.
    void Start(std::vector<AVCodecContext*> encoders, int groupFrames);

    // A reference to picture, whose pts numbers it from 0 on, goes to its
    // group's encoder; waits while that one still has a whole group to
    // code, which bounds the pictures held. False on a failure, with it.
    bool Send(const AVFrame* picture, std::string& error);

    enum class Result { Packet, NotReady, Failed };
    // The packet of the oldest picture not yet received, into packet, in
    // the encoder's time base. NotReady when it is not coded yet (with
    // wait, only when every picture sent has been received).
    Result Receive(AVPacket* packet, bool wait, std::string& error);

private:
    struct Worker;
    void Code(Worker& worker);
    Worker& WorkerOf(std::int64_t picture);

    std::vector<std::unique_ptr<Worker>> workers_;
    int groupFrames_ = 1;
    std::int64_t sent_ = 0;
    std::int64_t received_ = 0;
};
