/*
 * Searches the build's OutputTable in order by role and name; null means no match.
 */
#include "platform/output.h"

const Output NullOutput{.name = "none"};

const Output* FindOutput(OutputRole role, std::string_view name)
{
    for (const Output* output : OutputTable()) {
        if (output->role == role && name == output->name) return output;
    }
    return nullptr;
}
