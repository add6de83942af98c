// The one key queue. Standard input is read without blocking into it, so a
// key typed early waits its turn; the window's presses come in by PushKey.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <deque>
#include <span>

#include "platform/console.h"
#include "platform/key_sequences.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/viewer_keys.h"

namespace {

struct KeyboardState {
    bool started = false;
    bool inputEnded = false;
    std::deque<std::uint8_t> queue;
    bool (*sequenceHandler)(SequenceKey key) = nullptr;
};

KeyboardState& Keyboard()
{
    static KeyboardState state;
    if (!state.started) {
        state.started = true;
        EnterRawInput();
    }
    return state;
}

// While the show plays, the viewer's keys from the terminal: the
// navigation keys' sequences and ".". True when taken.
bool TakeViewerKey(std::span<const std::uint8_t> bytes, std::size_t& length)
{
    if (!ViewerCommandsOn()) return false;
    if (bytes[0] == '.') {
        PushViewerCommand(ViewerCommand::Step);
        length = 1;
        return true;
    }
    const KeySequence* sequence = bytes[0] == KeyEscape ? MatchKeySequence(bytes) : nullptr;
    if (sequence == nullptr) return false;
    switch (sequence->key) {
    case SequenceKey::Right:
    case SequenceKey::PageDown:
        PushViewerCommand(ViewerCommand::NextEffect);
        break;
    case SequenceKey::Left:
    case SequenceKey::PageUp:
        PushViewerCommand(ViewerCommand::EffectStart);
        break;
    case SequenceKey::Home:
        PushViewerCommand(ViewerCommand::ShowStart);
        break;
    default:
        return false;
    }
    length = sequence->bytes.size();
    return true;
}

// Moves what standard input holds into the queue; waits up to timeoutMs
// (-1: until something comes) when nothing is there yet.
void ReadInput(KeyboardState& k, int timeoutMs)
{
    if (k.inputEnded) return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready < 0) {
        if (errno != EINTR) k.inputEnded = true;
        return;
    }
    if (ready == 0) return;
    if ((input.revents & POLLNVAL) != 0) {
        k.inputEnded = true;
        return;
    }
    std::uint8_t bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        k.inputEnded = true;
        return;
    }
    // Sequences are matched only among bytes read together, so that an
    // ESC that came alone stays the Escape key: the terminal video's first,
    // then the viewer's keys.
    const std::span<const std::uint8_t> read(bytes, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < read.size();) {
        const KeySequence* sequence =
            read[i] == KeyEscape && k.sequenceHandler != nullptr ? MatchKeySequence(read.subspan(i)) : nullptr;
        std::size_t length = 0;
        if (sequence != nullptr && k.sequenceHandler(sequence->key)) {
            i += sequence->bytes.size();
        } else if (TakeViewerKey(read.subspan(i), length)) {
            i += length;
        } else {
            k.queue.push_back(read[i++]);
        }
    }
}

}  // namespace

bool KeyHit()
{
    KeyboardState& k = Keyboard();
    PumpWindowEvents();
    if (k.queue.empty()) ReadInput(k, 0);
    return !k.queue.empty();
}

std::uint8_t GetKey()
{
    KeyboardState& k = Keyboard();
    FlushConsole();
    for (;;) {
        PumpWindowEvents();
        if (!k.queue.empty()) break;
        // A stop and continue while waiting has the console drawn again.
        FlushConsole();
        if (k.inputEnded && !WindowIsOpen()) return KeyEscape;
        // With a window open its events are pumped between short waits.
        ReadInput(k, WindowIsOpen() ? 10 : -1);
        if (k.inputEnded) poll(nullptr, 0, 10);
    }
    const std::uint8_t key = k.queue.front();
    k.queue.pop_front();
    return key;
}

void PushKey(std::uint8_t key)
{
    Keyboard().queue.push_back(key);
}

void SetKeySequenceHandler(bool (*handler)(SequenceKey key))
{
    Keyboard().sequenceHandler = handler;
}

void TakeTypedKeys()
{
    ReadInput(Keyboard(), 0);
}
