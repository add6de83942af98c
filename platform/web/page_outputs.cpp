// The outputs of the page: its canvas, as the window and as the terminal,
// and none. A page records nothing.
#include "platform/output.h"

extern const Output CanvasOutput;
extern const Output CanvasAsTerminalOutput;

std::span<const Output* const> OutputTable()
{
    static const Output* const Table[] = {&CanvasOutput, &CanvasAsTerminalOutput, &NullOutput};
    return Table;
}
