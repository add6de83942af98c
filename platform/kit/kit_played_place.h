// Where the song is at the sample leaving the sound device: the song's
// place as mixed, piece by piece, and when each mixed buffer began to play.
// No library types; one writer (the audio callback) and readers on other
// threads, through atomics only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct KitPlace {
    std::uint8_t order = 0;
    std::uint8_t row = 0;
    std::uint8_t loops = 0;
};

class PlayedPlaces {
public:
    // Forgets everything mixed (the song starts or jumps, the device
    // pauses): until the next buffer, At answers nothing. Only while no
    // callback runs. rate is the device's frames a second.
    void Forget(int rate);

    // The audio callback, for each buffer: Begin when it is asked for, at
    // `seconds` on the steady clock (SDL asks for a buffer when the device
    // is about to play it); Mixed after each piece of it, with the place of
    // the piece's last frame; End after the last piece.
    void Begin(double seconds);
    void Mixed(int frames, KitPlace place);
    void End();

    // The place of the frame leaving the device at `seconds`, delaySeconds
    // earlier; false when nothing has been mixed since Forget. A frame
    // later than the newest mixed is the newest mixed one. Readers never
    // see the place go back, but for a Forget or a longer delay.
    bool At(double seconds, double delaySeconds, KitPlace& place);

private:
    // Pieces as (last frame << 24 | order << 16 | row << 8 | loops).
    static constexpr std::size_t Pieces = 4096;
    static std::uint64_t Pack(std::uint64_t lastFrame, KitPlace place);

    std::array<std::atomic<std::uint64_t>, Pieces> pieces_{};
    std::atomic<std::uint64_t> count_{0};  // pieces written since Forget
    std::uint64_t framesMixed_ = 0;  // the writer's own count
    // The buffer now playing: its first frame and when it began, guarded
    // by a sequence number that is odd while they change.
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint64_t> bufferFirstFrame_{0};
    std::atomic<std::uint64_t> bufferEndFrame_{0};
    std::atomic<double> bufferSeconds_{0};
    std::uint64_t pendingFirstFrame_ = 0;
    double pendingSeconds_ = 0;
    std::atomic<int> rate_{44100};
    std::uint64_t lastAnswered_ = 0;  // of the reader; the latest frame answered
    bool answered_ = false;
};
