#include "text/TextScan.h"

#include "text/Chars.h"

#include <cstdint>
#include <cstring>

namespace tuji {

namespace {

// Folds only the single-byte characters of `what`: a trail byte of a
// double-byte character may look like an ASCII letter.
bool SameAt(std::string_view text, size_t at, std::string_view what, Case c) {
    if (at + what.size() > text.size()) return false;
    size_t i = 0;
    while (i < what.size()) {
        size_t n = CharLength(what, i);
        if (n == 1 && c == Case::Ignore) {
            if (LowerAsciiChar(text[at + i]) != LowerAsciiChar(what[i])) return false;
        } else if (text.substr(at + i, n) != what.substr(i, n)) {
            return false;
        }
        i += n;
    }
    return true;
}

// Moves *pos (a boundary) forward along whole characters until it reaches
// or passes `to`; runs of ASCII go eight bytes at a time.
void WalkTo(std::string_view text, size_t& pos, size_t to) {
    while (pos < to) {
        while (pos + 8 <= to) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + pos, 8);
            if (word & 0x8080808080808080ull) break;
            pos += 8;
        }
        if (pos >= to) break;
        pos += CharLength(text, pos);
    }
}

// The next byte at or after `from` that may begin `what`.
size_t Candidate(std::string_view text, char first, size_t from, Case c) {
    if (from >= text.size()) return std::string_view::npos;
    if (c == Case::Sensitive || LowerAsciiChar(first) == UpperAsciiChar(first)) {
        const void* hit = std::memchr(text.data() + from, first, text.size() - from);
        return hit ? size_t(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
    }
    const char lo = LowerAsciiChar(first), up = UpperAsciiChar(first);
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == lo || text[i] == up) return i;
    return std::string_view::npos;
}

// The first boundary offset at or after `from` where `what` stands, or npos.
// Candidates come from a byte search; the boundary walk only moves forward,
// so one search is linear.
size_t FindOnBoundary(std::string_view text, std::string_view what, size_t from, Case c) {
    if (what.empty()) return from;
    size_t pos = from, searchFrom = from;
    for (;;) {
        size_t cand = Candidate(text, what[0], searchFrom, c);
        if (cand == std::string_view::npos || cand + what.size() > text.size())
            return std::string_view::npos;
        WalkTo(text, pos, cand);
        if (pos == cand && SameAt(text, cand, what, c)) return cand;
        // A candidate inside a character: go on after that character.
        searchFrom = pos > cand ? pos : cand + 1;
    }
}

} // namespace

std::string_view NextBetween(std::string_view text, std::string_view start, std::string_view end,
                             size_t& cursor, Case c, bool* found) {
    if (found) *found = false;
    size_t s = FindOnBoundary(text, start, cursor, c);
    if (s == std::string_view::npos) return {};
    size_t first = s + start.size();
    size_t e = FindOnBoundary(text, end, first, c);
    if (e == std::string_view::npos) return {};
    cursor = e + end.size();
    if (found) *found = true;
    return text.substr(first, e - first);
}

} // namespace tuji
