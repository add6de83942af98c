/*
 * Spreads the coding of one video over worker threads and gives the packets back in picture order.
 * Send and Receive each count pictures, and WorkerOf turns a count into the worker, so both walk
 * the workers in the same order and no packet needs sorting. Each worker's mutex guards its two
 * queues, stop and error, and its one condition variable serves both sides. The two counts have no
 * lock, so Send and Receive must be called from one thread.
 */
#include "platform/recorder/group_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/recorder/av_error.h"

struct GroupEncoder::Worker {
    AVCodecContext* encoder = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AVFrame*> pictures;  // to code, in order
    std::deque<AVPacket*> packets;  // coded, in order
    bool stop = false;
    std::string error;  // set: this encoder failed and codes no more
};

GroupEncoder::GroupEncoder() = default;

GroupEncoder::~GroupEncoder()
{
    for (auto& worker : workers_) {
        {
            std::lock_guard lock(worker->mutex);
            // Stops without coding the rest: pictures still queued are freed below, after the
            // join.
            worker->stop = true;
        }
        worker->changed.notify_all();
        if (worker->thread.joinable()) worker->thread.join();
        for (AVFrame* picture : worker->pictures) av_frame_free(&picture);
        for (AVPacket* packet : worker->packets) av_packet_free(&packet);
        avcodec_free_context(&worker->encoder);
    }
}

void GroupEncoder::Start(std::vector<AVCodecContext*> encoders, int groupFrames)
{
    groupFrames_ = groupFrames;
    for (AVCodecContext* encoder : encoders) {
        workers_.push_back(std::make_unique<Worker>());
        workers_.back()->encoder = encoder;
    }
    for (auto& worker : workers_) worker->thread = std::thread([this, w = worker.get()] { Code(*w); });
}

GroupEncoder::Worker& GroupEncoder::WorkerOf(std::int64_t picture)
{
    // With groups of 120 and 4 encoders, picture 250 is in group 2 and goes to worker 2; picture
    // 480, in group 4, goes to worker 0 again.
    return *workers_[static_cast<std::size_t>(picture / groupFrames_ % static_cast<std::int64_t>(workers_.size()))];
}

bool GroupEncoder::Send(const AVFrame* picture, std::string& error)
{
    Worker& worker = WorkerOf(sent_);
    // The clone shares the pixels by reference count, so the caller may not write over them until
    // the worker has let go.
    AVFrame* reference = av_frame_clone(picture);
    if (reference == nullptr) {
        error = "out of memory";
        return false;
    }
    std::unique_lock lock(worker.mutex);
    // An error ends the wait too, because a failed worker takes no more pictures and the queue
    // would stay full.
    worker.changed.wait(
        lock, [&] { return static_cast<int>(worker.pictures.size()) < groupFrames_ || !worker.error.empty(); });
    if (!worker.error.empty()) {
        av_frame_free(&reference);
        error = worker.error;
        return false;
    }
    worker.pictures.push_back(reference);
    lock.unlock();
    worker.changed.notify_all();
    ++sent_;
    return true;
}

GroupEncoder::Result GroupEncoder::Receive(AVPacket* packet, bool wait, std::string& error)
{
    if (received_ == sent_) return Result::NotReady;
    Worker& worker = WorkerOf(received_);
    std::unique_lock lock(worker.mutex);
    if (wait) worker.changed.wait(lock, [&] { return !worker.packets.empty() || !worker.error.empty(); });
    // The error comes before packets that were coded earlier, which are then left for the
    // destructor.
    if (!worker.error.empty()) {
        error = worker.error;
        return Result::Failed;
    }
    if (worker.packets.empty()) return Result::NotReady;
    AVPacket* coded = worker.packets.front();
    worker.packets.pop_front();
    lock.unlock();
    av_packet_move_ref(packet, coded);
    av_packet_free(&coded);
    ++received_;
    return Result::Packet;
}

void GroupEncoder::Code(Worker& worker)
{
    const std::string name = worker.encoder->codec->name;
    for (;;) {
        AVFrame* picture = nullptr;
        {
            std::unique_lock lock(worker.mutex);
            worker.changed.wait(lock, [&] { return worker.stop || !worker.pictures.empty(); });
            if (worker.stop) return;
            picture = worker.pictures.front();
            worker.pictures.pop_front();
        }
        // Send may be waiting for the room this made.
        worker.changed.notify_all();
        AVPacket* packet = av_packet_alloc();
        std::string error;
        int code = packet == nullptr ? AVERROR(ENOMEM) : avcodec_send_frame(worker.encoder, picture);
        // One packet is expected for each picture at once; an encoder that held pictures back
        // would answer EAGAIN here and count as failed.
        if (code >= 0) code = avcodec_receive_packet(worker.encoder, packet);
        if (code < 0) {
            error = name + ": " + AvErrorText(code);
        } else if (((packet->flags & AV_PKT_FLAG_KEY) != 0) != (picture->pts % groupFrames_ == 0)) {
            // A group that began elsewhere than at a key would decode from
            // another encoder's pictures.
            error = name + ": its key frames are not where the groups begin";
        }
        av_frame_free(&picture);
        {
            std::lock_guard lock(worker.mutex);
            if (error.empty()) {
                worker.packets.push_back(packet);
            } else {
                av_packet_free(&packet);
                worker.error = error;
            }
        }
        worker.changed.notify_all();
        if (!error.empty()) return;
    }
}
