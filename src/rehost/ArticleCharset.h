#pragma once

// The encoding of an article, as far as its image addresses need it.
//
// Articles are kept as raw bytes and written back as such; only the image
// addresses are ever interpreted, in three ways: tested against the user's
// exclusions (program text), fetched (percent-encoded), and shown in the
// queue. Each of those needs the article's own encoding: bytes of a GBK
// address can also be valid UTF-8, and a Latin-1 "é" is a lone byte that
// neither reading knows.

#include <optional>
#include <string>
#include <string_view>

namespace tuji {

struct ArticleCharset {
    enum Kind {
        Utf8,    // well-formed UTF-8 (or ASCII), whatever the page declares
        Gb18030, // declared GBK/GB2312/GB18030, or undeclared and not UTF-8
        Other,   // another declared encoding, by its iconv name
    };
    Kind kind = Utf8;
    std::string iconvName = "UTF-8";
};

// UTF-8 when the bytes are well-formed UTF-8 (a page that declares gb2312
// but holds UTF-8 is read as what it holds); else the charset its head
// declares (a meta tag or an XML declaration), read the way browsers read
// those names; else GB18030, the encoding of the program's own text.
ArticleCharset DetectArticleCharset(std::string_view article);

// Article bytes as UTF-8; what does not convert becomes U+FFFD.
std::string ArticleToUtf8(std::string_view bytes, const ArticleCharset& charset);
// UTF-8 as article bytes; nothing when a character has no form there.
std::optional<std::string> Utf8ToArticle(std::string_view utf8, const ArticleCharset& charset);

} // namespace tuji
