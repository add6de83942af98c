// What libraries print while they start a device: ALSA's and Wayland's
// complaints would land on the terminal under the console and move every
// line the program writes after them, or fill a log that standard error
// goes to. Only platform/*.cpp use it.
#pragma once

// While one lives, standard output and standard error point at /dev/null,
// whatever they were; End or the destructor puts them back. A library's
// reason for a failure still comes through its error call, and the program
// writes nothing of its own meanwhile.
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
