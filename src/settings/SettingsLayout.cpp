/*
 * Scans the settings bytes line by line to find section headers, key lines and values, and returns
 * the 0-based byte offsets of what it finds. ForEachLine cuts the file into lines at CR LF, LF or
 * a lone CR and gives each line's start and text end to a visitor. The finders are built on it and
 * stop as soon as the visitor returns false.
 */
#include "settings/SettingsLayout.h"

#include "text/Chars.h"

namespace tuji {

namespace {

// CR and LF are never part of a double-byte or four-byte character (trail
// bytes start at 0x30), so lines can be cut byte by byte.
size_t LineTextEnd(std::string_view file, size_t start) {
    size_t i = start;
    while (i < file.size() && file[i] != '\r' && file[i] != '\n')
        ++i;
    return i;
}

// "[", anything, and a "]" that is a character of its own, not a trail byte.
bool LineIsHeader(std::string_view file, size_t start, size_t end) {
    if (start >= end || file[start] != '[') return false;
    for (size_t i = start + 1; i < end; i += CharLength(file, i))
        if (file[i] == ']') return true;
    return false;
}

// Matches only "[" + section + "]" at the very start of the line. The length test keeps the "]"
// read inside the line: section "ab" needs a line of at least 4 bytes. Text after the "]" is not
// looked at.
bool LineIsHeaderOf(std::string_view file, size_t start, size_t end, std::string_view section) {
    size_t length = section.size() + 2;
    return end - start >= length && file[start] == '[' &&
           file.compare(start + 1, section.size(), section) == 0 &&
           file[start + 1 + section.size()] == ']';
}

// Calls visit(lineStart, textEnd) for each line from `from` (a line start);
// visit returns false to stop.
template <class Visit> void ForEachLine(std::string_view file, size_t from, Visit&& visit) {
    size_t start = from;
    for (;;) {
        size_t end = LineTextEnd(file, start);
        if (!visit(start, end)) return;
        size_t next = end + LineBreakLength(file, end);
        // A file that ends in a line break gives one more, empty line at its end. For "a\n" the
        // visits are (0,1) and then (2,2); the break length at 2 is 0, so the loop stops there.
        if (next == end) return; // the last line
        start = next;
    }
}

} // namespace

size_t LineBreakLength(std::string_view file, size_t at) {
    if (at >= file.size()) return 0;
    // CR LF counts as one break of 2 bytes, and a CR that is not followed by LF is a break of 1
    // byte.
    if (file[at] == '\r') return at + 1 < file.size() && file[at + 1] == '\n' ? 2 : 1;
    return file[at] == '\n' ? 1 : 0;
}

std::string_view LineEndOf(std::string_view file) {
    size_t end = LineTextEnd(file, 0);
    size_t length = LineBreakLength(file, end);
    // A file with no line break at all, whether empty or a single line, gets CR LF.
    return length == 0 ? kCrLf : file.substr(end, length);
}

SettingsPlace FindSectionIn(std::string_view file, std::string_view section, size_t from) {
    SettingsPlace place;
    // The scan starts at 0 and skips every line that starts before `from`, so lines are always cut
    // from real line starts even when `from` falls inside a line.
    ForEachLine(file, 0, [&](size_t start, size_t end) {
        if (start < from || !LineIsHeaderOf(file, start, end, section)) return true;
        place.headerStart = start;
        place.headerEnd = end;
        return false;
    });
    return place;
}

void FindKeyInSection(std::string_view file, std::string_view key, SettingsPlace& place) {
    if (!place.hasSection()) return;
    // The first visited line is the header itself, so it is skipped.
    bool first = true;
    size_t previousEnd = place.headerEnd;
    ForEachLine(file, place.headerStart, [&](size_t start, size_t end) {
        if (first) {
            first = false;
            return true;
        }
        if (LineIsHeader(file, start, end)) return false;
        // The length test keeps the '=' read inside the line, so neither a line holding only "key"
        // nor a line "keyX=..." matches.
        if (end - start > key.size() && file.compare(start, key.size(), key) == 0 &&
            file[start + key.size()] == '=') {
            // keyBreak is the text end of the line before the key line, where the break that opens
            // the key line begins. previousEnd moves forward only past lines that are neither a
            // header nor a match.
            place.keyBreak = previousEnd;
            place.keyStart = start;
            place.valueStart = start + key.size() + 1;
            place.valueEnd = end;
            return false;
        }
        previousEnd = end;
        return true;
    });
}

size_t NextHeaderLine(std::string_view file, size_t lineStart) {
    size_t next = std::string_view::npos;
    ForEachLine(file, lineStart, [&](size_t start, size_t end) {
        // The line at lineStart is passed over even when it is a header, so the section's own
        // header never counts.
        if (start == lineStart || !LineIsHeader(file, start, end)) return true;
        next = start;
        return false;
    });
    return next;
}

std::vector<std::string> SectionNamesIn(std::string_view file) {
    std::vector<std::string> names;
    ForEachLine(file, 0, [&](size_t start, size_t end) {
        if (!LineIsHeader(file, start, end)) return true;
        size_t close = start + 1;
        // This loop always stops, because LineIsHeader has just found a "]" while stepping through
        // the same characters.
        while (file[close] != ']')
            close += CharLength(file, close);
        names.emplace_back(file.substr(start + 1, close - start - 1));
        return true;
    });
    return names;
}

std::vector<std::string> KeyNamesIn(std::string_view file, size_t headerStart) {
    std::vector<std::string> keys;
    ForEachLine(file, headerStart, [&](size_t start, size_t end) {
        if (start == headerStart) return true;
        if (LineIsHeader(file, start, end)) return false;
        std::string_view line = file.substr(start, end - start);
        size_t eq = line.find('=');
        // Any line that holds '=' counts, named by the bytes before its first '='. Repeated keys
        // stay in the list, and lines without '=' are skipped.
        if (eq != std::string_view::npos) keys.emplace_back(line.substr(0, eq));
        return true;
    });
    return keys;
}

} // namespace tuji
