// The end of the run: music off, memory back, the end screen, the
// temporary files and the blocks gone, exit code 0.
#pragma once

[[noreturn]] void EndScreen();
