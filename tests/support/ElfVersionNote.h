#pragma once
// Small 64-bit ELF files for tests of version notes: a file with one note
// section holding the given notes, and a note in the form the build writes
// ("Veltmark", type 1, 16-bit version parts).
#include <cstdint>
#include <string>
#include <vector>

namespace vlk::testsupport {

inline std::string elfVersionNote(const std::string& name, uint32_t type, const std::vector<uint16_t>& parts) {
    std::string out(12, '\0');
    auto put = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, static_cast<uint32_t>(name.size() + 1));
    put(4, static_cast<uint32_t>(parts.size() * 2));
    put(8, type);
    out += name;
    out.append(((name.size() + 1 + 3) & ~size_t(3)) - name.size(), '\0');
    for (uint16_t p : parts) out += {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8)};
    return out;
}

inline std::string elfWithNotes(const std::string& notes) {
    auto put = [](std::string& out, size_t at, uint64_t value, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string file(64 + notes.size() + 2 * 64, '\0');
    file.replace(0, 7, "\x7f" "ELF\x02\x01\x01", 7);
    put(file, 0x28, 64 + notes.size(), 8);  // the section table
    put(file, 0x3A, 64, 2);
    put(file, 0x3C, 2, 2);
    file.replace(64, notes.size(), notes);
    const size_t entry = 64 + notes.size() + 64;  // the second entry; the first stays empty
    put(file, entry + 4, 7, 4);                   // a note section
    put(file, entry + 0x18, 64, 8);
    put(file, entry + 0x20, notes.size(), 8);
    return file;
}

// A library file carrying the build's version note.
inline std::string elfWithVersion(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
    return elfWithNotes(elfVersionNote("Veltmark", 1, {major, minor, build, revision}));
}

}  // namespace vlk::testsupport
