/*
 * Checks a path by probing it, and writes the embedded files to TempDir plus name, so TempDir must
 * already end in a separator.
 */
#include "driver/builtin_files.h"

#include "driver/builtin_data.h"
#include "driver/command_line.h"
#include "platform/files.h"

bool TestDirectory(std::string_view path)
{
    if (path.empty()) return false;
    return ProbeFile(path) != ProbeResult::Failed;
}

void ExtractFiles()
{
    for (const BuiltinFile& file : BuiltinFiles) {
        WriteWholeFileOrHalt((TempDir + file.name).view(), file.bytes, file.size);
    }
}
