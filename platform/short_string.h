// A length-prefixed string of at most 255 characters, as the program's texts
// and paths are: anything longer is cut at 255, concatenation included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The length lives in one byte beside a fixed buffer, so there is no heap use and no terminating
// zero. Bytes past length_ may be left over from a longer text, so readers go through view().
class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    ShortString(std::string_view text) { Assign(text); }
    // Lets a literal convert implicitly; going through string_view would take two user-defined
    // conversions.
    ShortString(const char* text) { Assign(text); }

    void Assign(std::string_view text)
    {
        length_ = static_cast<std::uint8_t>(text.size() < MaxLength ? text.size() : MaxLength);
        text.copy(chars_, length_);
    }

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    char operator[](std::size_t i) const { return chars_[i]; }
    // The string must not be empty, or the index falls before chars_.
    char back() const { return chars_[length_ - 1]; }
    // Points into this object, so it must not outlive it.
    std::string_view view() const { return {chars_, length_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }

    ShortString& operator+=(std::string_view tail)
    {
        // With 250 characters held and a tail of 10, room is 5 and the length ends at 255.
        std::size_t room = MaxLength - length_;
        std::size_t take = tail.size() < room ? tail.size() : room;
        tail.copy(chars_ + length_, take);
        length_ = static_cast<std::uint8_t>(length_ + take);
        return *this;
    }

    friend ShortString operator+(ShortString head, std::string_view tail) { return head += tail; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

private:
    std::uint8_t length_ = 0;
    char chars_[MaxLength] = {};
};
