// Splitting the lines of the score and the instrument list into words.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first whitespace-separated word; s keeps the rest, trimmed.
inline std::string_view NextWord(std::string_view& s)
{
    s = Trim(s);
    std::size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    std::string_view word = s.substr(0, end);
    s = Trim(s.substr(end));
    return word;
}
