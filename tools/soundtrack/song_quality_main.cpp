// song_quality MODULE [--wav FILE] [--all] [--channels]: renders the module
// once through with libxmp and prints its figures; --wav keeps the
// rendering, --all lists every accent row, not only the missed ones,
// --channels adds each channel's level played alone.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/soundtrack/song_quality.h"

// Renders first, then keeps the WAV if asked, then prints, so a failed WAV ends the run before any
// figure appears. Exit codes are 2 for bad arguments and 1 for a file or playing fault. Missed
// accents are only printed and still end with 0.
int main(int argc, char** argv)
{
    const char* module_path = nullptr;
    const char* wav_path = nullptr;
    bool all = false;
    bool channels = false;
    for (int i = 1; i < argc; ++i) {
        // With no file after it, --wav fails this test and falls through to the usage message.
        if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc) {
            wav_path = argv[++i];
        } else if (std::strcmp(argv[i], "--all") == 0) {
            all = true;
        } else if (std::strcmp(argv[i], "--channels") == 0) {
            channels = true;
        } else if (!module_path && argv[i][0] != '-') {
            module_path = argv[i];
        } else {
            // A cleared path marks bad arguments, including a second module name.
            module_path = nullptr;
            break;
        }
    }
    if (!module_path) {
        std::cerr << "usage: song_quality MODULE [--wav FILE] [--all] [--channels]\n";
        return 2;
    }
    std::ifstream in(module_path, std::ios::binary);
    std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Buffer iterators leave the stream's state alone, so this catches a file that could not be
    // opened.
    if (!in.good() && !in.eof()) {
        std::cerr << "song_quality: cannot read " << module_path << "\n";
        return 1;
    }
    RenderedSong song;
    std::string error;
    if (!RenderSong(module, song, error)) {
        std::cerr << "song_quality: " << module_path << ": " << error << "\n";
        return 1;
    }
    if (wav_path && !WriteWav(wav_path, song)) {
        std::cerr << "song_quality: cannot write " << wav_path << "\n";
        return 1;
    }
    std::cout << FormatFigures(song, MeasureSong(song), all);
    // Plays the module once more in full and once per channel, so it runs only on request.
    if (channels) {
        std::vector<double> levels;
        if (!ChannelLevels(module, levels, error)) {
            std::cerr << "song_quality: " << error << "\n";
            return 1;
        }
        for (size_t c = 0; c < levels.size(); ++c) std::printf("channel %2zu alone %7.2f dBFS rms\n", c, levels[c]);
    }
    return 0;
}
