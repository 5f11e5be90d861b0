#include "rehost/ReferenceRewrites.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

std::string Apply(std::string_view article,
                  std::initializer_list<std::pair<const char*, const char*>> rewrites,
                  const ReferenceRewrites::Places& places = {}) {
    ReferenceRewrites table;
    for (const auto& [from, to] : rewrites)
        table.Add(from, to);
    return table.ApplyTo(article, places);
}

TEST(ReferenceRewrites, ReplacesWholeAddressesInsideAndOutsideTags) {
    EXPECT_EQ(Apply("<img src=\"/a.jpg\"><a href=\"/a.jpg\">/a.jpg</a>", {{"/a.jpg", "/N/1.jpg"}}),
              "<img src=\"/N/1.jpg\"><a href=\"/N/1.jpg\">/N/1.jpg</a>");
    EXPECT_EQ(Apply("<div style=\"background:url(/a.jpg)\">'/a.jpg'", {{"/a.jpg", "/N.jpg"}}),
              "<div style=\"background:url(/N.jpg)\">'/N.jpg'");
    EXPECT_EQ(Apply("nothing here", {{"a.jpg", "Z"}}), "nothing here");
    EXPECT_EQ(Apply("", {{"a", "b"}}), "");
}

TEST(ReferenceRewrites, NeverCutsALongerAddress) {
    const char* n = "/files/img/EC4F31907.jpg";
    struct Case {
        const char* reference;
        const char* text; // stays as it is
    } cases[] = {
        // A protocol-relative reference inside the absolute addresses of the
        // same image: og:image, JSON-LD, a plain link.
        {"//h.com/a.jpg", "<meta property=\"og:image\" content=\"https://h.com/a.jpg\">"},
        {"//h.com/a.jpg", "{\"@type\":\"ImageObject\",\"url\":\"https://h.com/a.jpg\"}"},
        {"//h.com/a.jpg", "<a href=\"http://h.com/a.jpg\">"},
        // An absolute one inside an archive's address of it.
        {"http://h.com/a.jpg", "https://web.archive.org/web/2019/http://h.com/a.jpg"},
        // A relative one as the tail of a path or a query, or followed by more.
        {"pics/a.jpg", "x http://h/pics/a.jpg?s=1 y"},
        {"/a.jpg", "<a href=\"/proxy?u=/a.jpg\">"},
        {"/a.jpg", "<a href=\"/a.jpg?size=big\">"},
        {"/a.jpg", "<a href=\"/a.jpg.html\">"},
        {"/a.jpg", "<a href=\"/b/a.jpg\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.text, {{c.reference, n}}), c.text) << c.text;
    // While the same reference standing alone is replaced.
    EXPECT_EQ(Apply("<img src=\"//h.com/a.jpg\"> <meta content=\"https://h.com/a.jpg\">",
                    {{"//h.com/a.jpg", n}}),
              std::string("<img src=\"") + n + "\"> <meta content=\"https://h.com/a.jpg\">");
}

TEST(ReferenceRewrites, PlacesTheScanFoundAreAlwaysReplaced) {
    // Unquoted and in a srcset, a reference follows "=" or ",": not a whole
    // address by its neighbours, but the scan says it is one.
    std::string article = "<img src=/a.jpg srcset=\"/b.jpg 1x,/a.jpg 2x\"><a href=x?u=/a.jpg>";
    ReferenceRewrites::Places places = {{9, 6}, {24, 6}, {34, 6}};
    EXPECT_EQ(Apply(article, {{"/a.jpg", "/N/A.jpg"}, {"/b.jpg", "/N/B.jpg"}}, places),
              "<img src=/N/A.jpg srcset=\"/N/B.jpg 1x,/N/A.jpg 2x\"><a href=x?u=/a.jpg>");
    // A place whose reference was not saved keeps its text.
    EXPECT_EQ(Apply(article, {{"/b.jpg", "/N/B.jpg"}}, places),
              "<img src=/a.jpg srcset=\"/N/B.jpg 1x,/a.jpg 2x\"><a href=x?u=/a.jpg>");
}

TEST(ReferenceRewrites, LongestReferenceWinsAndNewAddressesAreNotSearchedAgain) {
    // Either order of the workers gives the same article.
    EXPECT_EQ(Apply("[a.jpg][x/a.jpg]", {{"a.jpg", "/f/A.jpg"}, {"x/a.jpg", "/f/B.jpg"}}),
              "[/f/A.jpg][/f/B.jpg]");
    EXPECT_EQ(Apply("[x/a.jpg][a.jpg]", {{"x/a.jpg", "/f/B.jpg"}, {"a.jpg", "/f/A.jpg"}}),
              "[/f/B.jpg][/f/A.jpg]");
    // "4.jpg" stands inside the new address of another reference: untouched there.
    EXPECT_EQ(Apply("<img src=http://h/p.gif><img src=4.jpg>",
                    {{"http://h/p.gif", "/files/img/0A1B2C3D4.jpg"}, {"4.jpg", "/files/img/X.jpg"}},
                    {{9, 14}, {33, 5}}),
              "<img src=/files/img/0A1B2C3D4.jpg><img src=/files/img/X.jpg>");
}

TEST(ReferenceRewrites, RawBytesOfAnyEncoding) {
    // UTF-8 reference.
    EXPECT_EQ(Apply("<img src=\"\xE5\x9B\xBE.jpg\">\xE4\xB8\xAD", {{"\xE5\x9B\xBE.jpg", "/N.jpg"}}),
              "<img src=\"/N.jpg\">\xE4\xB8\xAD");
    // GBK article: "a.jpg" after the lead byte 81 of a double-byte character
    // that ends in 'a' must not be touched, the real one must.
    std::string gbk = "\xB0\xA1 \x81"
                      "a.jpg a.jpg";
    EXPECT_EQ(Apply(gbk, {{"a.jpg", "Z"}}), "\xB0\xA1 \x81"
                                            "a.jpg Z");
}

TEST(ReferenceRewrites, ManyReferencesInOnePass) {
    std::string article;
    ReferenceRewrites table;
    for (int i = 0; i < 10000; ++i) {
        std::string ref = "http://h/" + std::to_string(i) + ".jpg";
        article += "<img src=\"" + ref + "\">\n";
        table.Add(ref, "/f/" + std::to_string(i) + ".jpg");
    }
    std::string out = table.ApplyTo(article);
    EXPECT_EQ(out.find("http://"), std::string::npos);
    EXPECT_NE(out.find("<img src=\"/f/9999.jpg\">"), std::string::npos);
    EXPECT_NE(out.find("<img src=\"/f/1.jpg\">\n<img src=\"/f/2.jpg\">"), std::string::npos);
}

} // namespace
} // namespace tuji
