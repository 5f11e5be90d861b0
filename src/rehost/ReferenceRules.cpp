/*
 * Turns a raw reference from an article into the addresses the job needs. TrimBlanks trims
 * byte-wise for ASCII or valid UTF-8 and by walking characters otherwise. KindOfReference sorts
 * the trimmed text, and DownloadAddress resolves it against the domain ParseSiteDomain reads.
 * AddressForFetch and AddressForDisplay then shape the result for the web layer and for the
 * screen.
 */
#include "rehost/ReferenceRules.h"

#include "text/Chars.h"
#include "text/Encoding.h"
#include "text/PercentEncoding.h"
#include "text/TextOps.h"

#include <cctype>

namespace tuji {

namespace {

constexpr std::string_view kUtf8Ideographic = "\xE3\x80\x80";
constexpr std::string_view kGbkIdeographic = "\xA1\xA1";

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Strips ASCII spaces and the three-byte full-width space from both ends repeatedly, so mixed runs
// of the two go at once.
std::string TrimUtf8(std::string_view s) {
    for (;;) {
        if (!s.empty() && s.front() == ' ') {
            s.remove_prefix(1);
        } else if (s.substr(0, 3) == kUtf8Ideographic) {
            s.remove_prefix(3);
        } else {
            break;
        }
    }
    for (;;) {
        if (!s.empty() && s.back() == ' ') {
            s.remove_suffix(1);
        } else if (s.size() >= 3 && s.substr(s.size() - 3) == kUtf8Ideographic) {
            s.remove_suffix(3);
        } else {
            break;
        }
    }
    return std::string(s);
}

// Double-byte text: a trailing A1 A1 is a blank only when it is a whole
// character, so the end is found by walking characters from the start.
std::string TrimDoubleByte(std::string_view s) {
    // begin moves past leading blank characters. contentEnd ends up at the end of the last
    // non-blank character, so trailing blanks fall off and inner ones stay.
    size_t begin = 0;
    while (begin < s.size()) {
        size_t n = CharLength(s, begin);
        std::string_view ch = s.substr(begin, n);
        if (ch != " " && ch != kGbkIdeographic) break;
        begin += n;
    }
    size_t end = begin, contentEnd = begin;
    while (end < s.size()) {
        size_t n = CharLength(s, end);
        std::string_view ch = s.substr(end, n);
        end += n;
        if (ch != " " && ch != kGbkIdeographic) contentEnd = end;
    }
    return std::string(s.substr(begin, contentEnd - begin));
}

// Outside ASCII, blanks and controls: what a fetched address can't carry.
bool OutsidePrintableAscii(unsigned char c) {
    // The space itself counts, so a blank inside an address is sent as %20.
    return c >= 0x80 || c <= 0x20 || c == 0x7F;
}

// "name:" at the start, as a URL scheme is written (a drive letter too).
bool HasScheme(std::string_view s) {
    // A letter, then letters, digits, '+', '-' or '.', up to a ':'. "C:\pics\a.jpg" matches, so
    // that path is never fetched; "img/a:b.jpg" does not, because '/' ends the test first.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

} // namespace

std::string TrimBlanks(std::string_view reference) {
    // Any text that is not valid UTF-8 is walked as double-byte text, whatever the article's
    // charset.
    if (IsAscii(reference) || IsValidUtf8(reference)) return TrimUtf8(reference);
    return TrimDoubleByte(reference);
}

ReferenceKind KindOfReference(std::string_view trimmed) {
    if (StartsWithText(trimmed, "http://", Case::Ignore) ||
        StartsWithText(trimmed, "https://", Case::Ignore))
        return ReferenceKind::Absolute;
    if (StartsWithText(trimmed, "//")) return ReferenceKind::ProtocolRelative;
    if (HasScheme(trimmed)) return ReferenceKind::OtherScheme;
    return ReferenceKind::Relative;
}

SiteDomain ParseSiteDomain(std::string_view typed) {
    SiteDomain domain;
    std::string host = TrimBlanks(typed);
    for (const char* scheme : {"http", "https"}) {
        std::string prefix = std::string(scheme) + "://";
        if (StartsWithText(host, prefix, Case::Ignore)) {
            domain.scheme = scheme;
            host.erase(0, prefix.size());
            break;
        }
    }
    while (!host.empty() && (host.back() == '/' || host.back() == '\\'))
        host.pop_back();
    domain.host = std::move(host);
    return domain;
}

std::optional<std::string> DownloadAddress(std::string_view trimmed, std::string_view oldDomain) {
    if (trimmed.empty()) return std::nullopt;
    SiteDomain old = ParseSiteDomain(oldDomain);
    switch (KindOfReference(trimmed)) {
    case ReferenceKind::Absolute:
        return std::string(trimmed);
    case ReferenceKind::ProtocolRelative:
        return old.scheme + ":" + std::string(trimmed);
    case ReferenceKind::OtherScheme:
        return std::nullopt;
    case ReferenceKind::Relative:
        break;
    }
    if (old.host.empty()) return std::nullopt;
    std::string address = old.Origin();
    if (trimmed.front() != '/') address += '/';
    return address + std::string(trimmed);
}

std::string AddressForFetch(std::string_view downloadAddress, const ArticleCharset& charset) {
    // Only a GB18030 article's non-ASCII address is converted to UTF-8 before the
    // percent-encoding.
    if (charset.kind == ArticleCharset::Gb18030 && !IsAscii(downloadAddress))
        return PercentEncodeBytes(TextToUtf8Lenient(downloadAddress), OutsidePrintableAscii);
    return PercentEncodeBytes(downloadAddress, OutsidePrintableAscii);
}

std::string AddressForDisplay(std::string_view downloadAddress, const ArticleCharset& charset) {
    return ArticleToUtf8(downloadAddress, charset);
}

} // namespace tuji
