/*
 * Pins the pure path rules of rehosting. These cover which extension a saved image gets from its
 * address or its first bytes, and how the typed image folder and a hashed file name become a
 * relative path and a new address. They also cover which image folders are refused for leaving the
 * results folder, and where the results folder lies. Each test compares inputs with the exact
 * string expected.
 */
#include "rehost/RehostPaths.h"

#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

// The extension is read from the end of the whole address, after its last slash. So a.png?x=1, a
// host named h.png and a trailing dir.png/ all give jpg, while get.php?f=x/y.gif gives gif. Case
// is ignored, jpeg becomes jpg, and types outside the kept set, such as tiff, fall back to jpg.
TEST(ImageExtension, KeepsTheImageTypesAndSavesTheRestAsJpg) {
    struct Case {
        const char* address;
        const char* ext;
    } cases[] = {
        {"http://h/a.PNG", "png"},       {"http://h/a.gif", "gif"},
        {"http://h/favicon.Ico", "ico"}, {"http://h/a.bmp", "bmp"},
        {"http://h/a.jpeg", "jpg"},      {"http://h/a.webp", "webp"},
        {"http://h/photo", "jpg"},       {"http://h/a.png?x=1", "jpg"},
        {"http://h.png/img", "jpg"},     {"http://h/get.php?f=x/y.gif", "gif"},
        {"http://h/dir.png/", "jpg"},    {"http://h/a.SVG", "svg"},
        {"http://h/a.avif", "avif"},     {"http://h/a.tiff", "jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageExtension(c.address), c.ext) << c.address;
}

// Recognised leading bytes win over the address. SVG is taken only from text whose first element
// is svg, after an optional BOM, blanks or XML declaration. An .svg address whose bytes are not
// such text falls back to jpg, while unknown bytes let any other known extension of the address
// stand.
TEST(ImageExtension, TheBytesSayWhatTheImageIs) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        const char* address;
        const char* ext;
    } cases[] = {
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "http://h/a.jpg", "png"},
        {"GIF89a\x01\0\x01\0"s, "http://h/a.png", "gif"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "http://h/a.gif", "jpg"},
        {"RIFF\x24\0\0\0WEBPVP8 "s, "http://h/a.jpg", "webp"},
        {"\0\0\0\x1C"
         "ftypavif\0\0\0\0"s,
         "http://h/img?id=3", "avif"},
        {"<?xml version=\"1.0\"?>\n<svg "
         "xmlns=\"http://www.w3.org/2000/svg\"><title>t</title></svg>",
         "http://h/a.jpg", "svg"},
        {"\xEF\xBB\xBF  <svg viewBox=\"0 0 1 1\"/>", "http://h/get", "svg"},
        // Unknown bytes: the address decides, but never SVG.
        {"II*\0"s, "http://h/a.bmp", "bmp"},
        {"not svg", "http://h/a.svg", "jpg"},
        {"<html><body><svg/></body></html>", "http://h/a.svg", "jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedImageExtension(c.bytes, c.address), c.ext) << c.address;
}

TEST(RehostPaths, NewAddressWithAndWithoutNewDomain) {
    std::string r = SavedRelativePath("files\\img", "1A2B3C4D5.jpg");
    EXPECT_EQ(r, "files/img/1A2B3C4D5.jpg");
    EXPECT_EQ(NewImageAddress(r, ""), "/files/img/1A2B3C4D5.jpg");
    EXPECT_EQ(NewImageAddress(r, "www.mysite.cn"), "http://www.mysite.cn/files/img/1A2B3C4D5.jpg");
    // Typed with a scheme, the new domain keeps it instead of "http://https://…".
    EXPECT_EQ(NewImageAddress(r, "https://cdn"), "https://cdn/files/img/1A2B3C4D5.jpg");
    EXPECT_EQ(NewImageAddress(r, "http://my.cn/"), "http://my.cn/files/img/1A2B3C4D5.jpg");
}

TEST(RehostPaths, TrailingSeparatorEmptyFolderAndLeadingSeparator) {
    // A trailing separator is kept as typed: the address holds "//".
    EXPECT_EQ(NewImageAddress(SavedRelativePath("files\\img\\", "N.gif"), ""), "/files/img//N.gif");
    // No image folder: the image lies in the results folder itself, and the
    // address must stay site-relative, not "//N.gif" (a host named N.gif).
    EXPECT_EQ(SavedRelativePath("", "N.gif"), "N.gif");
    // An empty folder makes the relative path just the file name, and the address then gets one
    // leading slash.
    EXPECT_EQ(NewImageAddress(SavedRelativePath("", "N.gif"), ""), "/N.gif");
    EXPECT_EQ(NewImageAddress(SavedRelativePath("\\files\\img", "N.gif"), ""), "/files/img/N.gif");
    // A folder of only a separator adds nothing, so the domain is followed by a single slash.
    EXPECT_EQ(NewImageAddress(SavedRelativePath("/", "N.gif"), "d.cn"), "http://d.cn/N.gif");
}

// The folder's UTF-8 bytes, the space among them, are percent-encoded, and the ASCII file name is
// left as it is.
TEST(RehostPaths, NonAsciiFolderIsPercentEncodedAsUtf8) {
    EXPECT_EQ(NewImageAddress(SavedRelativePath(T("图 片"), "N.jpg"), ""),
              "/%E5%9B%BE%20%E7%89%87/N.jpg");
    // 乗 ends in the byte of "\": it is a character, not a separator.
    std::string jou = T("乗");
    // The assert guards the premise: if T gave this character in an encoding where it does not end
    // in that byte, the check below would prove nothing.
    ASSERT_EQ(jou.back(), '\\');
    EXPECT_EQ(SavedRelativePath(jou, "N.jpg"), jou + "/N.jpg");
}

// Refused: any ".." segment, even one that returns inside as in a/../b, and a drive-qualified
// path. Allowed: empty, a leading or trailing separator, names that merely contain dots, and a
// trailing dot.
TEST(RehostPaths, ImageFolderLeavingTheResultsFolderIsRefused) {
    for (const char* bad :
         {"..", "..\\img", "files\\..\\..\\x", "files/../../x", "C:\\img", "a/../b"})
        EXPECT_FALSE(ImageFolderProblem(bad).empty()) << bad;
    for (const char* good : {"", "files\\img", "files/img/", "...", "a..b", "\\files\\img", "img."})
        EXPECT_TRUE(ImageFolderProblem(good).empty()) << good;
}

// Both separators become '/', and a trailing separator on the article folder is not doubled before
// the results folder name.
TEST(RehostPaths, ResultsFolderInsideTheArticleFolder) {
    EXPECT_EQ(ResultsFolder("/data/arts"), "/data/arts/" + T("转存结果") + "/");
    EXPECT_EQ(ResultsFolder("/data/arts/"), "/data/arts/" + T("转存结果") + "/");
    EXPECT_EQ(ResultsFolder("/data\\arts\\"), "/data/arts/" + T("转存结果") + "/");
}

} // namespace
} // namespace tuji
