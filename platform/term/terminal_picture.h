// One frame into what the terminal draws, through libchafa: coloured block
// characters, a sixel image or a kitty graphics image, at the picture's
// area. Only platform/term/ and its tests and benchmarks use it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_TERM
#error "platform/term/ is the terminal video's own: other code includes platform/output.h"
#endif

#include <cstdint>
#include <memory>
#include <string>

#include "platform/term/picture_area.h"
#include "platform/term/terminal_mode.h"

class TerminalPicture {
public:
    TerminalPicture(const TerminalMode& mode, const TerminalSize& size);
    ~TerminalPicture();
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    const PictureArea& Area() const { return area_; }
    // Appends to out the bytes that draw one 320 x 200 frame of 0x00RRGGBB
    // pixels into the area, the cursor placed by absolute moves and the
    // colours reset after.
    void Draw(const std::uint32_t* pixels, std::string& out);

private:
    struct Chafa;
    TerminalMode mode_;
    PictureArea area_;
    std::unique_ptr<Chafa> chafa_;
};
