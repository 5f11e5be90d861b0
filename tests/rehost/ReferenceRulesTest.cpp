#include "rehost/ReferenceRules.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

TEST(ReferenceRules, TrimsSpacesAndFullWidthSpacesOnly) {
    EXPECT_EQ(TrimBlanks("  a.jpg "), "a.jpg");
    EXPECT_EQ(TrimBlanks("\xE3\x80\x80"
                         "a.jpg"
                         "\xE3\x80\x80 "),
              "a.jpg"); // UTF-8 U+3000
    EXPECT_EQ(TrimBlanks("\xA1\xA1"
                         "a.jpg"
                         "\xA1\xA1"),
              "a.jpg"); // GBK full-width
    EXPECT_EQ(TrimBlanks("\ta.jpg\r\n"), "\ta.jpg\r\n");
    EXPECT_EQ(TrimBlanks("\xA1\xA1 \xA1\xA1"), "");
    // a, A1 A1, A1: the last two bytes are not a full-width space.
    EXPECT_EQ(TrimBlanks("a\xA1\xA1\xA1"), "a\xA1\xA1\xA1");
}

TEST(ReferenceRules, ResolvesAgainstTheOldDomain) {
    struct Case {
        const char* reference;
        const char* domain;
        const char* address; // nullptr: dropped
    } cases[] = {
        {"/pics/a.jpg", "old.cn", "http://old.cn/pics/a.jpg"},
        {"pics/a.jpg", "old.cn", "http://old.cn/pics/a.jpg"},
        {"pics/a.jpg", "", nullptr},
        {"/pics/a.jpg", "", nullptr},
        {"HTTP://x.cn/a.jpg", "", "HTTP://x.cn/a.jpg"},
        // The secure scheme is an absolute address, fetched as it stands.
        {"https://x.cn/a.jpg", "", "https://x.cn/a.jpg"},
        {"https://x.cn/a.jpg", "old.cn", "https://x.cn/a.jpg"},
        // Protocol-relative: a host of its own, not a path under the old domain.
        {"//cdn.x.cn/a.jpg", "", "http://cdn.x.cn/a.jpg"},
        {"//cdn.x.cn/a.jpg", "old.cn", "http://cdn.x.cn/a.jpg"},
        // The old domain may be typed with its scheme, and with a final "/".
        {"a.jpg", "http://old.cn", "http://old.cn/a.jpg"},
        {"/a.jpg", "HTTPS://old.cn/", "https://old.cn/a.jpg"},
        {"//cdn.x.cn/a.jpg", "https://old.cn", "https://cdn.x.cn/a.jpg"},
        {"a.jpg", " old.cn:8080 ", "http://old.cn:8080/a.jpg"},
        {"a.jpg", "https://", nullptr},
        // Other schemes are never fetched, nor resolved as paths.
        {"ftp://x/a.jpg", "o", nullptr},
        {"data:image/png;base64,iVBORw0KGgo=", "o", nullptr},
        {"javascript:void(0)", "o", nullptr},
        {"", "old.cn", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = DownloadAddress(c.reference, c.domain);
        if (c.address) {
            EXPECT_EQ(got.value_or("(dropped)"), c.address) << c.reference;
        } else {
            EXPECT_FALSE(got) << c.reference;
        }
    }
}

TEST(ReferenceRules, AddressForFetchIsAsciiFromTheArticlesOwnEncoding) {
    const ArticleCharset utf8, gbk{ArticleCharset::Gb18030, "GB18030"},
        latin1{ArticleCharset::Other, "WINDOWS-1252"};
    EXPECT_EQ(AddressForFetch("http://h/\xE5\x9B\xBE.jpg", utf8), "http://h/%E5%9B%BE.jpg");
    // GBK 中 (D6 D0) goes out as UTF-8, as a browser sends a path.
    EXPECT_EQ(AddressForFetch("http://h/\xD6\xD0.jpg", gbk), "http://h/%E4%B8%AD.jpg");
    EXPECT_EQ(AddressForFetch("http://h/a%20b.jpg?x=1&y", gbk), "http://h/a%20b.jpg?x=1&y");
    // A Latin-1 "é" is sent as the page's own byte, not as some GBK reading of it.
    EXPECT_EQ(AddressForFetch("http://h/caf\xE9.jpg", latin1), "http://h/caf%E9.jpg");
    EXPECT_EQ(AddressForDisplay("http://h/caf\xE9.jpg", latin1), "http://h/caf\xC3\xA9.jpg");
}

TEST(ReferenceRules, DomainsTypedWithOrWithoutAScheme) {
    struct Case {
        const char* typed;
        const char* origin; // nullptr: no domain
    } cases[] = {
        {"old.com", "http://old.com"},
        {"http://old.com", "http://old.com"},
        {"https://cdn", "https://cdn"},
        {"HTTPS://cdn/", "https://cdn"},
        {"cdn.cn/sub/", "http://cdn.cn/sub"},
        {"", nullptr},
        {"http://", nullptr},
    };
    for (const Case& c : cases) {
        SiteDomain d = ParseSiteDomain(c.typed);
        if (c.origin)
            EXPECT_EQ(d.Origin(), c.origin) << c.typed;
        else
            EXPECT_TRUE(d.host.empty()) << c.typed;
    }
}

} // namespace
} // namespace tuji
