/*
 * Turns lines of a key, blanks and a value into a DriverFileInfo, with everything after a
 * semicolon ignored. Each line is trimmed, split at its first blank and passed to Store, which
 * checks the value and puts it in its field. One table describes the numeric settings and serves
 * both to store them and, at the end, to find those that were left out. Reading stops at the first
 * bad line, so the info may be half filled and is complete only when the error is empty.
 */
#include "driver_text.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The max must fit the member that store writes, because store narrows the number with a cast and
// checks nothing itself.
struct NumberField {
    const char* name;
    unsigned long max;
    void (*store)(DriverFileInfo&, unsigned long);
};

// An entry added here makes a setting both accepted and required.
const NumberField NumberFields[] = {
    {"mixing_rate", 0xFFFFFFFFul,
     [](DriverFileInfo& i, unsigned long v) { i.mixingRate = static_cast<std::uint32_t>(v); }},
    {"fallback_rate", 0xFFFFFFFFul,
     [](DriverFileInfo& i, unsigned long v) { i.fallbackRate = static_cast<std::uint32_t>(v); }},
    {"buffer_frames", 0xFFFF,
     [](DriverFileInfo& i, unsigned long v) { i.bufferFrames = static_cast<std::uint16_t>(v); }},
    {"channels", 0xFF, [](DriverFileInfo& i, unsigned long v) { i.channels = static_cast<std::uint8_t>(v); }},
    {"voices", 0xFF, [](DriverFileInfo& i, unsigned long v) { i.voices = static_cast<std::uint8_t>(v); }},
    {"base_address", 0xFFFF, [](DriverFileInfo& i, unsigned long v) { i.baseAddress = static_cast<std::uint16_t>(v); }},
    {"irq", 0xFF, [](DriverFileInfo& i, unsigned long v) { i.irq = static_cast<std::uint8_t>(v); }},
    {"dma", 0xFF, [](DriverFileInfo& i, unsigned long v) { i.dma = static_cast<std::uint8_t>(v); }},
};

std::string Trim(const std::string& s)
{
    std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The value as a number in decimal or 0x-hexadecimal, if it is one.
bool ParseNumber(const std::string& value, unsigned long max, unsigned long& out)
{
    // strtoul takes a minus sign and wraps the number round to a large one, so a negative value is
    // refused before the call.
    if (value.empty() || value[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoul(value.c_str(), &end, 0);
    // errno shows a number too large for unsigned long, and the end pointer shows text left after
    // the digits, as in 12x.
    return errno == 0 && *end == '\0' && out <= max;
}

// Returns an empty string on success, otherwise a phrase to which ReadDriverText adds the line
// number and the key.
std::string Store(DriverFileInfo& info, const std::string& key, const std::string& value)
{
    if (key == "device") {
        if (value.empty() || value.size() >= DriverNameSize) return "a device name of 1 to 31 characters";
        info.deviceName = value;
        return {};
    }
    for (const NumberField& field : NumberFields) {
        if (key != field.name) continue;
        unsigned long number = 0;
        if (!ParseNumber(value, field.max, number)) return "a number up to " + std::to_string(field.max);
        field.store(info, number);
        return {};
    }
    return "no such setting";
}

}  // namespace

DriverText ReadDriverText(const std::string& text)
{
    DriverText result;
    std::map<std::string, int> seen;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Without a semicolon find gives npos, and substr then takes the whole line.
        std::string line = Trim(raw.substr(0, raw.find(';')));
        if (line.empty()) continue;
        std::size_t gap = line.find_first_of(" \t");
        std::string key = line.substr(0, gap);
        std::string value = gap == std::string::npos ? std::string() : Trim(line.substr(gap));
        std::string problem = Store(result.info, key, value);
        // The count goes up only after a successful store. It is 0 the first time a key comes and
        // 1 the second, which makes the repeat an error.
        if (problem.empty() && seen[key]++) problem = "set twice";
        if (!problem.empty()) {
            result.error = "line " + std::to_string(lineNumber) + " (" + key + "): " + problem;
            return result;
        }
    }
    // The missing settings are gathered into one message instead of stopping at the first.
    std::string missing;
    if (!seen.count("device")) missing += " device";
    for (const NumberField& field : NumberFields) {
        if (!seen.count(field.name)) missing += std::string(" ") + field.name;
    }
    if (!missing.empty()) result.error = "missing:" + missing;
    return result;
}
