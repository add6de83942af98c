// The outputs of the native build: the window (SDL), the terminal (chafa),
// none, and the recording (FFmpeg). The page has its own table
// (platform/web/page_outputs.cpp).
#include "platform/output.h"

extern const Output WindowOutput;
extern const Output TerminalOutput;
extern const Output RecordingOutput;

std::span<const Output* const> OutputTable()
{
    static const Output* const Table[] = {&WindowOutput, &TerminalOutput, &NullOutput, &RecordingOutput};
    return Table;
}
