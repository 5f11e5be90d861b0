/*
 * Finds image addresses in raw article bytes by scanning from each "<". Comments are skipped, and
 * so are the bodies of script and style elements. Only img tags have their attributes read.
 * Single-address attributes give one reference each, and srcset-like attributes give one per
 * candidate. For each reference the code records its offset, its bytes as written, and its address
 * with entities decoded and surrounding blanks trimmed.
 */
#include "rehost/ImageTags.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tuji {

namespace {

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
    // Only the text is lowered, so `prefix` must already be lower case; `at` must not be past the
    // end.
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[at + i]) != prefix[i]) return false;
    return true;
}

size_t FindNoCase(std::string_view text, size_t from, std::string_view needle) {
    // Only positions holding "<" are tried, so `needle` must begin with "<".
    for (size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1))
        if (StartsWithNoCase(text, at, needle)) return at;
    return std::string_view::npos;
}

// "<name" followed by what ends a tag name.
bool IsTagStart(std::string_view text, size_t lt, std::string_view name) {
    if (!StartsWithNoCase(text, lt, name)) return false;
    size_t after = lt + name.size();
    // A name that reaches the very end of the text also counts as a tag start.
    return after == text.size() || IsHtmlSpace(text[after]) || text[after] == '/' ||
           text[after] == '>';
}

enum class ValueKind { None, Single, Candidates };

ValueKind KindOfAttribute(std::string_view lowerName) {
    if (lowerName == "src" || lowerName == "data-src" || lowerName == "data-original" ||
        lowerName == "data-lazy-src")
        return ValueKind::Single;
    if (lowerName == "srcset" || lowerName == "data-srcset") return ValueKind::Candidates;
    return ValueKind::None;
}

struct Attribute {
    std::string lowerName;
    size_t valueStart = 0;
    size_t valueEnd = 0;
    bool hasValue = false;
};

// Reads the attributes of the tag whose name ends at `p`. Returns the offset
// just past its ">", or npos when the tag never ends (a quote left open):
// a browser would swallow the rest of the page into it.
size_t ReadTag(std::string_view text, size_t p, std::vector<Attribute>& attributes) {
    const size_t n = text.size();
    for (;;) {
        // A "/" between attributes, as in "<img src=a />", is skipped like a blank.
        while (p < n && (IsHtmlSpace(text[p]) || text[p] == '/'))
            ++p;
        if (p >= n) return std::string_view::npos;
        if (text[p] == '>') return p + 1;
        Attribute a;
        size_t nameStart = p;
        // A "=" right at the start belongs to the name.
        ++p;
        // The name ends at a blank, "/", ">" or "=", but its first character is always taken, so
        // "=x" yields a name "=x".
        while (p < n && !IsHtmlSpace(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '=')
            ++p;
        for (size_t i = nameStart; i < p; ++i)
            a.lowerName += Lower(text[i]);
        size_t q = p;
        while (q < n && IsHtmlSpace(text[q]))
            ++q;
        // With no "=" after the blanks, the attribute has no value and `p` stays at the end of its
        // name, so the next pass reads what follows as a new attribute.
        if (q < n && text[q] == '=') {
            p = q + 1;
            while (p < n && IsHtmlSpace(text[p]))
                ++p;
            if (p < n && (text[p] == '"' || text[p] == '\'')) {
                // A quoted value runs to the same quote character, so src='a"b' gives a"b.
                size_t close = text.find(text[p], p + 1);
                if (close == std::string_view::npos) return std::string_view::npos;
                a.valueStart = p + 1;
                a.valueEnd = close;
                p = close + 1;
            } else {
                a.valueStart = p;
                // An unquoted value stops only at a blank or ">", so "/" stays in it: src=a/b.png>
                // gives a/b.png.
                while (p < n && !IsHtmlSpace(text[p]) && text[p] != '>')
                    ++p;
                a.valueEnd = p;
            }
            a.hasValue = true;
        }
        attributes.push_back(std::move(a));
    }
}

// The image candidates of a srcset value: each is an address followed by
// optional descriptors ("2x", "640w"), candidates separated by ",". As
// offsets into the value.
std::vector<std::pair<size_t, size_t>> Candidates(std::string_view value) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t p = 0;
    const size_t n = value.size();
    while (p < n) {
        while (p < n && (IsHtmlSpace(value[p]) || value[p] == ','))
            ++p;
        if (p >= n) break;
        size_t start = p;
        // An address runs to the next blank, so "a.png,b.png" with no blank is taken as one
        // address.
        while (p < n && !IsHtmlSpace(value[p]))
            ++p;
        size_t end = p;
        bool lastOfCandidate = false;
        // Trailing commas end the candidate: in "x.png, y.png" the token "x.png," gives x.png, and
        // no descriptors are read after it.
        while (end > start && value[end - 1] == ',') {
            --end;
            lastOfCandidate = true;
        }
        if (end > start) out.emplace_back(start, end);
        if (lastOfCandidate) continue;
        // Descriptors, up to the next "," outside parentheses.
        int depth = 0;
        while (p < n) {
            char c = value[p];
            // Commas inside parentheses do not end the descriptors.
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            if (c == ',' && depth == 0) break;
            ++p;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // The caller keeps `cp` at or below 0x10FFFF, so four bytes is the longest form.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character a reference starting at `amp` stands for, and its length;
// nothing when it is no reference this reader knows.
bool DecodeOne(std::string_view v, size_t amp, const ArticleCharset& charset, std::string& out,
               size_t& length) {
    size_t semi = v.find(';', amp + 1);
    // The ";" must be at most 12 bytes after "&", or the text is left as written.
    if (semi == std::string_view::npos || semi - amp > 12) return false;
    std::string_view body = v.substr(amp + 1, semi - amp - 1);
    // The length covers "&" through ";", for example 5 for "&amp;".
    length = semi - amp + 1;
    struct Named {
        std::string_view name;
        char c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const Named& e : named) {
        if (body == e.name) {
            out += e.c;
            return true;
        }
    }
    // Numeric forms: "&#65;" gives "A", and "&#x4E2D;" gives U+4E2D in the article's own encoding.
    if (body.size() < 2 || body[0] != '#') return false;
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint32_t cp = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // The check runs after each digit, so a long run of digits cannot overflow.
        if (cp > 0x10FFFF) return false;
    }
    // Zero and surrogate code points are not decoded; the reference stays as written.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    std::string utf8;
    AppendUtf8(utf8, cp);
    // Below 0x80 the single byte is appended without converting it.
    if (cp < 0x80) {
        out += utf8;
        return true;
    }
    auto converted = Utf8ToArticle(utf8, charset);
    // A character the article's encoding cannot hold leaves the reference undecoded.
    if (!converted) return false;
    out += *converted;
    return true;
}

} // namespace

std::string DecodeEntities(std::string_view value, const ArticleCharset& charset) {
    if (value.find('&') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    size_t i = 0;
    while (i < value.size()) {
        size_t length = 0;
        // An unknown or malformed reference copies its "&" and moves on by one byte.
        if (value[i] == '&' && DecodeOne(value, i, charset, out, length)) {
            i += length;
        } else {
            out += value[i];
            ++i;
        }
    }
    return out;
}

std::vector<FoundReference> FindImageReferences(std::string_view article,
                                                const ArticleCharset& charset) {
    std::vector<FoundReference> found;
    // The offset and the raw bytes stay exactly as in the article; only the address is decoded and
    // trimmed.
    auto add = [&](size_t start, size_t end) {
        std::string_view raw = article.substr(start, end - start);
        // A browser takes an address without the blanks and line breaks
        // around it; they stay in the text as written.
        std::string address = DecodeEntities(raw, charset);
        size_t first = 0, last = address.size();
        while (first < last && IsHtmlSpace(address[first]))
            ++first;
        while (last > first && IsHtmlSpace(address[last - 1]))
            --last;
        found.push_back({start, std::string(raw), address.substr(first, last - first)});
    };
    std::vector<Attribute> attributes;
    size_t p = 0;
    while ((p = article.find('<', p)) != std::string_view::npos) {
        if (article.substr(p, 4) == "<!--") {
            size_t end = article.find("-->", p + 4);
            // An unclosed comment ends the scan, since everything after it counts as comment.
            if (end == std::string_view::npos) break;
            p = end + 3;
            continue;
        }
        bool script = IsTagStart(article, p, "<script");
        bool style = !script && IsTagStart(article, p, "<style");
        bool image = !script && !style && IsTagStart(article, p, "<img");
        if (!script && !style && !image) {
            ++p;
            continue;
        }
        attributes.clear();
        // The lengths of "<script", "<style" and "<img".
        size_t nameEnd = p + (script ? 7 : style ? 6 : 4);
        size_t tagEnd = ReadTag(article, nameEnd, attributes);
        // A tag whose quote never closes is not treated as a tag; scanning resumes after its name.
        if (tagEnd == std::string_view::npos) {
            p = nameEnd;
            continue;
        }
        if (script || style) {
            size_t close = FindNoCase(article, tagEnd, script ? "</script" : "</style");
            // An unclosed script or style element ends the scan.
            if (close == std::string_view::npos) break;
            // Moves past "</" so that the closing tag is then skipped like any other non-image
            // "<".
            p = close + 2;
            continue;
        }
        std::vector<std::string> seen;
        for (const Attribute& a : attributes) {
            ValueKind kind = KindOfAttribute(a.lowerName);
            if (kind == ValueKind::None || !a.hasValue) continue;
            // Of an attribute written twice, a browser keeps the first.
            if (std::find(seen.begin(), seen.end(), a.lowerName) != seen.end()) continue;
            seen.push_back(a.lowerName);
            if (kind == ValueKind::Single) {
                // An empty value gives no reference.
                if (a.valueEnd > a.valueStart) add(a.valueStart, a.valueEnd);
                continue;
            }
            std::string_view value = article.substr(a.valueStart, a.valueEnd - a.valueStart);
            for (const auto& [start, end] : Candidates(value))
                add(a.valueStart + start, a.valueStart + end);
        }
        // Scanning resumes after the tag's ">", so "<" inside quoted attribute values is never
        // taken as a tag start.
        p = tagEnd;
    }
    return found;
}

} // namespace tuji
