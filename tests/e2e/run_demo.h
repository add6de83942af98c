// Runs the built demo binary with arguments and keys on standard input.
#pragma once

#include <string>
#include <vector>

struct DemoRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// extraEnvironment entries are "NAME=value"; "NAME=" alone removes NAME.
DemoRun RunDemo(const std::vector<std::string>& arguments, const std::string& input,
                const std::vector<std::string>& extraEnvironment = {});

// A fresh empty directory, removed by the destructor.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& path() const { return path_; }
    std::vector<std::string> Files() const;  // names, sorted

private:
    std::string path_;
};
