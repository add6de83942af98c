// What libraries print while they start a device: ALSA's and Wayland's
// complaints would land on the terminal under the console and move every
// line the program writes after them. Only platform/*.cpp use it.
#pragma once

// While one lives, standard output and standard error point at /dev/null
// where they are terminals (a pipe or file keeps what comes); End or the
// destructor puts them back. A library's reason for a failure still comes
// through its error call.
class LibraryOutputDropped {
public:
    LibraryOutputDropped();
    ~LibraryOutputDropped();
    LibraryOutputDropped(const LibraryOutputDropped&) = delete;
    LibraryOutputDropped& operator=(const LibraryOutputDropped&) = delete;
    void End();

private:
    int saved_[2] = {-1, -1};  // standard output and error as they were
};
