#include "rehost/ArticleCharset.h"

#include "text/Encoding.h"
#include "text/Iconv.h"
#include "text/TextOps.h"

#include <cctype>

namespace tuji {

namespace {

// Browsers look for the declaration in the first 1024 bytes; saved pages
// often carry a longer head, and the cost is nil.
constexpr size_t kDeclarationWindow = 4096;

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// The value after the first "charset" or "encoding" (then optional blanks,
// "=", blanks and a quote) in the window; empty when there is none.
std::string DeclaredName(std::string_view article) {
    std::string head = LowerAscii(article.substr(0, kDeclarationWindow));
    for (std::string_view key : {std::string_view("charset"), std::string_view("encoding")}) {
        size_t at = 0;
        while ((at = head.find(key, at)) != std::string::npos) {
            size_t p = at + key.size();
            at = p;
            while (p < head.size() && std::isspace(static_cast<unsigned char>(head[p])))
                ++p;
            if (p >= head.size() || head[p] != '=') continue;
            ++p;
            while (p < head.size() && (std::isspace(static_cast<unsigned char>(head[p])) ||
                                       head[p] == '"' || head[p] == '\''))
                ++p;
            size_t start = p;
            while (p < head.size() && IsNameChar(head[p]))
                ++p;
            if (p > start) return head.substr(start, p - start);
        }
    }
    return {};
}

// Declared names as browsers take them: a few labels stand for a wider
// encoding than their name says.
ArticleCharset FromLabel(const std::string& label) {
    ArticleCharset gb{ArticleCharset::Gb18030, "GB18030"};
    if (label.empty()) return gb;
    if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8")
        return {ArticleCharset::Utf8, "UTF-8"};
    for (const char* name : {"gbk", "gb2312", "gb18030", "gb_2312-80", "x-gbk", "cp936",
                             "windows-936", "euc-cn", "chinese", "csgb2312", "iso-ir-58"})
        if (label == name) return gb;
    struct Alias {
        const char* label;
        const char* iconvName;
    } aliases[] = {
        {"iso-8859-1", "WINDOWS-1252"}, {"latin1", "WINDOWS-1252"}, {"l1", "WINDOWS-1252"},
        {"us-ascii", "WINDOWS-1252"},   {"ascii", "WINDOWS-1252"},  {"big5", "BIG5-HKSCS"},
        {"big5-hkscs", "BIG5-HKSCS"},   {"x-x-big5", "BIG5-HKSCS"}, {"shift_jis", "CP932"},
        {"shift-jis", "CP932"},         {"sjis", "CP932"},          {"x-sjis", "CP932"},
        {"windows-31j", "CP932"},       {"ms_kanji", "CP932"},      {"euc-kr", "CP949"},
        {"ks_c_5601-1987", "CP949"},    {"windows-949", "CP949"},   {"iso-8859-9", "WINDOWS-1254"},
    };
    for (const Alias& a : aliases)
        if (label == a.label) return {ArticleCharset::Other, a.iconvName};
    std::string name = UpperAscii(label);
    // Only names iconv knows; anything else is treated like no declaration.
    if (Iconv("UTF-8", name.c_str()).valid()) return {ArticleCharset::Other, name};
    return gb;
}

} // namespace

ArticleCharset DetectArticleCharset(std::string_view article) {
    if (IsValidUtf8(article)) return {};
    // A page that says UTF-8 but has a few broken bytes stays UTF-8.
    return FromLabel(DeclaredName(article));
}

std::string ArticleToUtf8(std::string_view bytes, const ArticleCharset& charset) {
    switch (charset.kind) {
    case ArticleCharset::Utf8:
        if (IsValidUtf8(bytes)) return std::string(bytes);
        return TextToUtf8Lenient(Utf8ToTextLenient(bytes));
    case ArticleCharset::Gb18030:
        return TextToUtf8Lenient(bytes);
    case ArticleCharset::Other:
        break;
    }
    Iconv cd("UTF-8", charset.iconvName.c_str());
    if (auto whole = cd.convert(bytes)) return *whole;
    // Character by character: the shortest run that converts is one.
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        bool done = false;
        for (size_t n = 1; n <= 4 && i + n <= bytes.size() && !done; ++n) {
            if (auto c = cd.convert(bytes.substr(i, n))) {
                out += *c;
                i += n;
                done = true;
            }
        }
        if (!done) {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::optional<std::string> Utf8ToArticle(std::string_view utf8, const ArticleCharset& charset) {
    switch (charset.kind) {
    case ArticleCharset::Utf8:
        return std::string(utf8);
    case ArticleCharset::Gb18030:
        return Utf8ToText(utf8);
    case ArticleCharset::Other:
        break;
    }
    return Iconv(charset.iconvName.c_str(), "UTF-8").convert(utf8);
}

} // namespace tuji
