#include "regex/PatternText.h"

#include "text/Chars.h"

namespace tuji {

namespace {

constexpr std::string_view kWildcardSpecials = "\\^$+.{}[]=()\"";
constexpr std::string_view kAllSpecials = "\\^$+.{}[]=()?*|\"";
constexpr std::string_view kSpecialsButBar = "\\^$+.{}[]=()?*\"";

// One pass over the characters; with `wildcards`, "*" and "?" become ".*"
// and ".?" on the way.
std::string EscapeEach(std::string_view text, std::string_view specials, bool wildcards = false) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    bool afterStrayLead = false;
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (length == 1 && specials.find(text[i]) != std::string_view::npos) {
            // A backslash right after a lead byte that stands alone (damaged
            // text, or the last byte of a UTF-8 character) would become its
            // trail byte: "\xAB." would read as the character AB 5C and a bare
            // dot. An empty group keeps the two apart.
            if (afterStrayLead) out += "(?:)";
            out += '\\';
        }
        if (wildcards && length == 1 && (text[i] == '*' || text[i] == '?')) out += '.';
        out.append(text, i, length);
        afterStrayLead = length == 1 && c >= 0x81 && c <= 0xFE;
        i += length;
    }
    return out;
}

} // namespace

std::string WildcardToPattern(std::string_view text) {
    return EscapeEach(text, kWildcardSpecials, true);
}

std::string EscapePattern(std::string_view text) {
    return EscapeEach(text, kAllSpecials);
}

std::string EscapePatternKeepAlternation(std::string_view text) {
    return EscapeEach(text, kSpecialsButBar);
}

} // namespace tuji
