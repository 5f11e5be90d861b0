#include "text/TextScan.h"

#include "text/Chars.h"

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

// The first boundary offset at or after `from` where `what` stands, or npos.
size_t FindOnBoundary(std::string_view text, std::string_view what, size_t from, Case c) {
    if (what.empty()) return from;
    size_t pos = from;
    while (pos + what.size() <= text.size()) {
        if (SameAt(text, pos, what, c)) return pos;
        pos += CharLength(text, pos);
    }
    return std::string_view::npos;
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
