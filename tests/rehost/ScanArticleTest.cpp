/*
 * Pins how articles are scanned for image references. It covers which tags and attributes count,
 * and how entities, blanks and relative addresses become download addresses. It also covers how
 * exclusions and duplicates remove references, and how the article's charset is chosen.
 * ArticleScanner is built from the exclusion pattern. CapturedReferences returns the raw attribute
 * values in article order. ScanArticle, given the old domain, returns a queue of entries to fetch,
 * the dropped references with their reason, and the place of every reference found.
 */
#include "rehost/ScanArticle.h"

#include "rehost/ArticleCharset.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

// With no exclusions, this returns each attribute value exactly as captured, before any resolving,
// trimming or dropping.
std::vector<std::string> Captured(const std::string& article) {
    ArticleScanner scanner("");
    return scanner.CapturedReferences(article);
}

// Lists the download addresses in queue order, which the tests below show to be reversed article
// order.
std::vector<std::string> Addresses(const ArticleQueue& queue) {
    std::vector<std::string> out;
    for (const QueueEntry& e : queue.entries)
        out.push_back(e.downloadAddress);
    return out;
}

using List = std::vector<std::string>;

// Lazy-loading attributes and srcset are taken in the order they stand in the tag. Srcset
// candidates lose their descriptors, a comma inside an address stays with it, and a trailing comma
// is dropped. Empty values yield nothing.
TEST(ScanArticle, ImageTagsAsABrowserFindsThem) {
    struct Case {
        const char* article;
        List captured;
    } cases[] = {
        {"<IMG SRC=/pics/a.jpg>", {"/pics/a.jpg"}},
        {"<img src=\"a.jpg\" alt=x><img class=c src='b.png'>", {"a.jpg", "b.png"}},
        {"<img alt=\"a b\" src=c.gif width=3>", {"c.gif"}},
        {"<IMG\tSRC=\"a.jpg\"/>", {"a.jpg"}},
        // Blanks around "=" and tags over several lines.
        {"<img src = \"a.jpg\">", {"a.jpg"}},
        {"<img\nsrc=\"a.jpg\">", {"a.jpg"}},
        {"<img alt=\"x\"\r\n     class=\"wide\"\r\n     src=\"a.jpg\"\r\n>", {"a.jpg"}},
        // A ">" inside a quoted value does not end the tag.
        {"<img alt=\"1 > 0\" src=\"a.jpg\">", {"a.jpg"}},
        // Minified: nothing is taken past the tag's ">", from the next tag.
        {"<img class=lazy alt=\"\"><iframe src=\"/video.html\"></iframe>", {}},
        {"<img alt=x><script src=\"/app.js\"></script><img src=b.gif>", {"b.gif"}},
        // Lazy loading and srcset, wherever they stand in the tag.
        {"<img data-src=\"lazy.jpg\" src=\"blank.gif\">", {"lazy.jpg", "blank.gif"}},
        {"<img data-original=o.jpg data-lazy-src='l.jpg' class=x>", {"o.jpg", "l.jpg"}},
        {"<img srcset=\"s1.jpg 1x, s2.jpg 2x\" src=\"a.jpg\">", {"s1.jpg", "s2.jpg", "a.jpg"}},
        {"<img srcset=\"w320.jpg 320w,w640.jpg 640w\" data-srcset=\"d.jpg\">",
         {"w320.jpg", "w640.jpg", "d.jpg"}},
        // A comma inside an address is part of it.
        {"<img srcset=\"/c_fill,w_80/a.jpg 80w, /b.jpg,\">", {"/c_fill,w_80/a.jpg", "/b.jpg"}},
        // Of an attribute written twice, the first counts.
        {"<img src=a.jpg src=b.jpg>", {"a.jpg"}},
        // Entities stay as written; data: addresses are found (and left alone later).
        {"<img src=\"get.php?a=1&amp;b=2\">", {"get.php?a=1&amp;b=2"}},
        {"<img src=\"data:image/gif;base64,R0lGOD==\">", {"data:image/gif;base64,R0lGOD=="}},
        // No tags in comments, scripts and style sheets; other names are no image tags.
        {"<!-- <img src=c.jpg> --><script>document.write('<img src=d.jpg>')</script>"
         "<style>/* <img src=s.jpg> */</style><img src=e.jpg>",
         {"e.jpg"}},
        {"<image src=x.jpg><imgx src=y.jpg><p src=z.jpg>", {}},
        {"<img src=\"\" alt=\"\">", {}},
        {"<p>no images</p>", {}},
        {"<img src=\"a.jpg", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captured(c.article), c.captured) << c.article;
}

// Entities are decoded only in downloadAddress. The reference keeps the article's bytes, so the
// rewrite can find and replace it where it stands. The data: and javascript: references are
// dropped as not fetched.
TEST(ScanArticle, EntitiesAreDecodedForTheFetchOnly) {
    ArticleScanner scanner("");
    ArticleQueue q = scanner.ScanArticle(
        "<img src=\"http://h/get.php?a=1&amp;b=2&#38;c=&#x33;\">"
        "<img src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"javascript:void(0)\">",
        "old.cn");
    ASSERT_EQ(q.entries.size(), 1u);
    EXPECT_EQ(q.entries[0].reference, "http://h/get.php?a=1&amp;b=2&#38;c=&#x33;");
    EXPECT_EQ(q.entries[0].downloadAddress, "http://h/get.php?a=1&b=2&c=3");
    ASSERT_EQ(q.dropped.size(), 2u);
    EXPECT_EQ(q.dropped[0].reason, DropReason::NotFetched);
    // Line breaks around an address belong to the text, not to the address.
    ArticleQueue broken = scanner.ScanArticle("<img src=\"\n\t http://h/a.jpg\r\n\">", "");
    ASSERT_EQ(broken.entries.size(), 1u);
    EXPECT_EQ(broken.entries[0].reference, "\n\t http://h/a.jpg\r\n");
    EXPECT_EQ(broken.entries[0].downloadAddress, "http://h/a.jpg");
    EXPECT_EQ(q.dropped[1].reason, DropReason::NotFetched);
    // A character outside ASCII comes out in the article's own encoding.
    const ArticleCharset gbk{ArticleCharset::Gb18030, "GB18030"},
        latin1{ArticleCharset::Other, "WINDOWS-1252"};
    // A numeric entity becomes the character in the article's own charset. One the charset cannot
    // hold, like 20013 in Windows-1252, stays as written.
    EXPECT_EQ(DecodeEntities("/&#20013;&#xe9;.jpg", gbk), "/" + T("中") + "\xA8\xA6.jpg");
    EXPECT_EQ(DecodeEntities("/&#20013;&#xe9;.jpg", latin1), "/&#20013;\xE9.jpg");
    // A bare &amp without a semicolon, an unknown name, an empty number and zero are all left
    // unchanged.
    EXPECT_EQ(DecodeEntities("a&amp b&unknown;c&#;&#0;", latin1), "a&amp b&unknown;c&#;&#0;");
    // Every place a reference stands, in article order.
    EXPECT_EQ(q.places.size(), 3u);
    // Each place is (offset, length). The reference starts at byte 10, just after `<img src="`,
    // and is 41 bytes as written with its entities. There are three places for one entry, because
    // the dropped references are located too.
    EXPECT_EQ(q.places[0], (std::pair<size_t, size_t>{10, 41}));
}

TEST(ScanArticle, NonAsciiReferencesComeBackAsTheirOwnBytes) {
    std::string utf8 = "<p>\xE4\xB8\xAD</p><img src=\"/\xE5\x9B\xBE\xE7\x89\x87/a.jpg\">";
    EXPECT_EQ(Captured(utf8), List{"/\xE5\x9B\xBE\xE7\x89\x87/a.jpg"});
    std::string gbk = "<p>" + T("中文") + "</p><img src=\"/" + T("图片") + "/a.jpg\">";
    EXPECT_EQ(Captured(gbk), List{"/" + T("图片") + "/a.jpg"});
}

// The queue walks the references in reverse article order and keeps only each one's first
// appearance in that walk. So B, A, B is reversed to B, A, B and deduplicated to B, A.
TEST(ScanArticle, RowsInReverseOrderOfTheDeduplicatedList) {
    ArticleScanner scanner("");
    ArticleQueue q = scanner.ScanArticle(
        "<img src=http://h/B.jpg><img src=http://h/A.jpg><img src=http://h/B.jpg>", "");
    EXPECT_EQ(Addresses(q), (List{"http://h/B.jpg", "http://h/A.jpg"}));

    q = scanner.ScanArticle("<img src=/x.jpg><img src=/x.jpg><img src=/x.jpg>", "d.cn");
    ASSERT_EQ(q.entries.size(), 1u);
    EXPECT_EQ(q.entries[0].reference, "/x.jpg");
    EXPECT_EQ(q.entries[0].downloadAddress, "http://d.cn/x.jpg");
}

TEST(ScanArticle, RelativeRuleWithAndWithoutOldDomain) {
    const char* article =
        "<IMG SRC=/pics/a.jpg><img src=\"pics/a.jpg\"><img src='https://s.cn/b.png'>"
        "<img src=//cdn.cn/c.gif>";
    ArticleScanner scanner("");
    ArticleQueue with = scanner.ScanArticle(article, "old.cn");
    EXPECT_EQ(Addresses(with), (List{"http://cdn.cn/c.gif", "https://s.cn/b.png",
                                     "http://old.cn/pics/a.jpg", "http://old.cn/pics/a.jpg"}));
    ArticleQueue without = scanner.ScanArticle(article, "");
    EXPECT_EQ(Addresses(without), (List{"http://cdn.cn/c.gif", "https://s.cn/b.png"}));
    ASSERT_EQ(without.dropped.size(), 2u);
    EXPECT_EQ(without.dropped[0].reason, DropReason::RelativeWithoutOldDomain);
}

TEST(ScanArticle, ExclusionsMatchAnywhereIgnoringCase) {
    const char* article = "<img src=http://ads.x.cn/1.gif><img src=http://h/Track/2.gif>"
                          "<img src=http://h/ok.jpg>";
    // Alternatives are separated by '|', and case is ignored, so ADS and track exclude ads.x.cn
    // and /Track/.
    ArticleScanner xy("ADS|track");
    ArticleQueue q = xy.ScanArticle(article, "");
    EXPECT_EQ(Addresses(q), List{"http://h/ok.jpg"});
    ASSERT_EQ(q.dropped.size(), 2u);
    EXPECT_EQ(q.dropped[0].reason, DropReason::Excluded);

    ArticleScanner all("*");
    EXPECT_TRUE(all.ScanArticle(article, "").entries.empty());

    ArticleScanner wildcard("http://h/*.jpg");
    EXPECT_EQ(Addresses(wildcard.ScanArticle(article, "")),
              (List{"http://h/Track/2.gif", "http://ads.x.cn/1.gif"}));
    // The test is made on the resolved address.
    ArticleScanner host("old.cn");
    EXPECT_TRUE(host.ScanArticle("<img src=/a.jpg>", "old.cn").entries.empty());
}

TEST(ScanArticle, FullWidthBlanksAreTrimmedButTheReferenceStaysAsWritten) {
    ArticleScanner scanner("");
    // Starts the reference with an ideographic space. Trimming removes it from the download
    // address only, and the reference stays as written.
    std::string ref = "\xE3\x80\x80http://h/a.jpg";
    ArticleQueue q = scanner.ScanArticle("<img src=\"" + ref + "\">", "");
    ASSERT_EQ(q.entries.size(), 1u);
    EXPECT_EQ(q.entries[0].reference, ref);
    EXPECT_EQ(q.entries[0].downloadAddress, "http://h/a.jpg");
    // Nothing left after trimming.
    q = scanner.ScanArticle("<img src=\"\xE3\x80\x80\">", "d.cn");
    EXPECT_TRUE(q.entries.empty());
}

TEST(ScanArticle, ChineseExclusionsMeetTheSameTextInGbkAndUtf8Articles) {
    // A pattern is matched against the text a reference means in the article's charset, not
    // against its bytes. A GBK, a UTF-8 and a Big5 article each drop their 图片 or 圖片 reference.
    ArticleScanner pictures(T("*图片*"));
    const std::string gbkRef = "/" + T("图片") + "/213.jpg"; // CD BC C6 AC: valid UTF-8 too
    // The GBK bytes here are also valid UTF-8, yet with or without the meta declaration the body
    // text makes the scan read them as GBK.
    for (const std::string& head : {std::string("<meta charset=\"gbk\">"), std::string()}) {
        std::string gbk = head + "<p>" + T("这是一篇文章") + "</p><img src=\"" + gbkRef +
                          "\"><img src=\"/pics/1.jpg\">";
        EXPECT_EQ(Addresses(pictures.ScanArticle(gbk, "old.cn")), List{"http://old.cn/pics/1.jpg"})
            << head;
    }
    std::string utf8 = "<img src=\"/\xE5\x9B\xBE\xE7\x89\x87/213.jpg\"><img src=\"/pics/1.jpg\">";
    EXPECT_EQ(Addresses(pictures.ScanArticle(utf8, "old.cn")), List{"http://old.cn/pics/1.jpg"});

    // A Big5 page's 圖片 (B9 CF A4 F9) is the same text as the typed pattern.
    ArticleScanner traditional(T("*圖片*"));
    std::string big5 = "<meta charset=\"big5\"><img src=\"/\xB9\xCF\xA4\xF9/1.jpg\">"
                       "<img src=\"/pics/1.jpg\">";
    EXPECT_EQ(Addresses(traditional.ScanArticle(big5, "old.cn")), List{"http://old.cn/pics/1.jpg"});

    // 猫 in GBK is C3 A8, the UTF-8 bytes of "è": a UTF-8 page's crème stays.
    ArticleScanner cat(T("*猫*"));
    std::string creme = "<p>cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                        "e</p><img src=\"/cr\xC3\xA8me/1.jpg\">";
    // The reverse case: bytes that would read as 猫 in GBK are kept in a UTF-8 page, while the
    // UTF-8 猫 itself is excluded.
    EXPECT_EQ(Addresses(cat.ScanArticle(creme, "old.cn")),
              List{"http://old.cn/cr\xC3\xA8me/1.jpg"});
    std::string cats = "<img src=\"/\xE7\x8C\xAB/1.jpg\">"; // 猫 in UTF-8
    EXPECT_TRUE(cat.ScanArticle(cats, "old.cn").entries.empty());
}

// The bytes outrank the declaration, so a page saying gb2312 that holds valid UTF-8 is UTF-8.
// Undeclared bytes that are not UTF-8 are taken as GB18030. A declared charset, found in a meta
// tag or the XML declaration, maps to an iconv name: ISO-8859-1 is widened to WINDOWS-1252, EUC-KR
// becomes CP949 and Shift_JIS becomes CP932.
TEST(ScanArticle, ArticleCharsetFromBytesThenDeclaration) {
    EXPECT_EQ(DetectArticleCharset("<meta charset=gb2312><p>\xE4\xB8\xAD</p>").kind,
              ArticleCharset::Utf8); // says gb2312, holds UTF-8
    EXPECT_EQ(DetectArticleCharset("<p>\xD6\xD0\xCE\xC4</p>").kind, ArticleCharset::Gb18030);
    ArticleCharset latin1 =
        DetectArticleCharset("<meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=ISO-8859-1\">caf\xE9");
    EXPECT_EQ(latin1.kind, ArticleCharset::Other);
    EXPECT_EQ(latin1.iconvName, "WINDOWS-1252");
    ArticleCharset kr =
        DetectArticleCharset("<?xml version=\"1.0\" encoding=\"euc-kr\" ?>\xB0\xA1");
    EXPECT_EQ(kr.iconvName, "CP949");
    EXPECT_EQ(DetectArticleCharset("<meta charset=\"Shift_JIS\">\x82\xA0").iconvName, "CP932");
}

TEST(ScanArticle, TenThousandReferences) {
    std::string article;
    for (int i = 0; i < 10000; ++i)
        article += "<img src=\"/p/" + std::to_string(i) + ".jpg\">\n";
    ArticleScanner scanner("");
    ArticleQueue q = scanner.ScanArticle(article, "d.cn");
    ASSERT_EQ(q.entries.size(), 10000u);
    // The queue is in reverse article order, so the last reference, number 9999, comes first,
    // resolved against d.cn.
    EXPECT_EQ(q.entries.front().downloadAddress, "http://d.cn/p/9999.jpg");
}

} // namespace
} // namespace tuji
