#pragma once

// How sections and keys are recognised in the bytes of a settings file.
// Offsets here are 0-based byte offsets into the file.
//
//   [Section]<line end>key=value<line end>key=value<line end>[Other]...
//
// A line ends at CR LF, at LF or at a lone CR, whichever the file (or the
// hand that edited it) used. A header line begins with "[" and holds a "]"
// character further on; the header of section n is a line that begins with
// "[" + n + "]", whatever follows ("[主界面] ;note"). A key line of a section
// begins with key + "="; a key belongs to a section when no header line
// stands between the two. The first recognised header of a name, and the
// first line of a key within it, count.

#include <string>
#include <string_view>
#include <vector>

namespace tuji {

inline constexpr std::string_view kCrLf = "\r\n";

// Where a value stands. Missing parts are npos.
struct SettingsPlace {
    static constexpr size_t npos = std::string_view::npos;
    size_t headerStart = npos; // the "[" of the section's header line
    size_t headerEnd = npos;   // the end of that line's text (its line end, or the file's end)
    size_t keyBreak = npos;    // the line end that opens the key line
    size_t keyStart = npos;    // the key's first byte
    size_t valueStart = npos;
    size_t valueEnd = npos; // exclusive: the key line's line end, or the file's end
    bool hasSection() const { return headerStart != npos; }
    bool hasKey() const { return keyStart != npos; }
};

// The line end the file uses first; CR LF for a file without one.
std::string_view LineEndOf(std::string_view file);

// The header of `section` on a line that starts at or after `from`.
SettingsPlace FindSectionIn(std::string_view file, std::string_view section, size_t from = 0);

// Completes `place` (whose header is set) with the key line and value of `key`.
void FindKeyInSection(std::string_view file, std::string_view key, SettingsPlace& place);

// The start of the first header line after the line that starts at
// `lineStart`, or npos.
size_t NextHeaderLine(std::string_view file, size_t lineStart);

// The length of the line end at `at` (2 for CR LF, 1 for LF or CR, 0 for none).
size_t LineBreakLength(std::string_view file, size_t at);

// The names of all header lines, in file order (repeats included): the text
// between the "[" and the first "]".
std::vector<std::string> SectionNamesIn(std::string_view file);
// The keys of the lines after the header at `headerStart`, up to the next header line.
std::vector<std::string> KeyNamesIn(std::string_view file, size_t headerStart);

} // namespace tuji
