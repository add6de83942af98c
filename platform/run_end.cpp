/*
 * Keeps one end request and its exit code in two file-local variables.
 */
#include "platform/run_end.h"

namespace {

bool requested = false;
int requestedCode = 0;

}  // namespace

void RequestRunEnd(int exitCode)
{
    if (requested) return;
    requested = true;
    requestedCode = exitCode;
}

bool RunEndRequested()
{
    return requested;
}

int RunExitCode(int code)
{
    // With 3 requested, 0 becomes 3 while 1 stays 1.
    return code == 0 && requested ? requestedCode : code;
}
