#include "text/TextScan.h"

#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

TEST(TextScanTest, PairsComeInOrderOnCharacterBoundaries) {
    // "獅" is GBK AA 7B: its trail byte is "{", which must not open a hit.
    const std::string text = T("獅") + "x}{a}{B}{}" + T("獅") + "{c";
    size_t cursor = 0;
    bool found = false;
    EXPECT_EQ(NextBetween(text, "{", "}", cursor, Case::Ignore, &found), "a");
    EXPECT_TRUE(found);
    EXPECT_EQ(NextBetween(text, "{", "}", cursor, Case::Ignore, &found), "B");
    EXPECT_EQ(NextBetween(text, "{", "}", cursor, Case::Ignore, &found), "");
    EXPECT_TRUE(found); // an empty pair is found, and moves the cursor on
    const size_t before = cursor;
    EXPECT_EQ(NextBetween(text, "{", "}", cursor, Case::Ignore, &found), "");
    EXPECT_FALSE(found); // an open brace without its end: nothing, cursor stays
    EXPECT_EQ(cursor, before);
}

TEST(TextScanTest, MarkersIgnoreTheCaseOfAsciiLettersOnly) {
    const std::string head = "<META charset=utf-8><mEtA x><meta";
    size_t cursor = 0;
    EXPECT_EQ(NextBetween(head, "<meta", ">", cursor), " charset=utf-8");
    EXPECT_EQ(NextBetween(head, "<meta", ">", cursor), " x");
    EXPECT_EQ(NextBetween(head, "<meta", ">", cursor), "");
    cursor = 0;
    EXPECT_EQ(NextBetween(head, "<meta", ">", cursor, Case::Sensitive), "");
    // A long run of ASCII before a double-byte character and after it.
    const std::string mixed = std::string(37, 'a') + T("獅") + std::string(19, 'b') + "{z}";
    cursor = 0;
    EXPECT_EQ(NextBetween(mixed, "{", "}", cursor), "z");
    EXPECT_EQ(cursor, mixed.size());
}

} // namespace
} // namespace tuji
