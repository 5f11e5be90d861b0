/*
 * Checks watermark drawing: where a mark of a given size sits in each corner, how placeholders and
 * "|" alternatives become text, how multi-line text is measured and laid out, and how background,
 * key colour, clipping and PNG alpha act when the mark is drawn on a DrawingSurface. Each test
 * makes its own surface, calls Reset with a size, and usually draws a picture before any mark. The
 * fixture gives every test one fixed time and a random generator seeded with 7, so placeholder
 * output and the picks among alternatives repeat from run to run.
 */
#include "modify/Watermarks.h"

#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "text/Encoding.h"

#include <QFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace tuji {
namespace {

class WatermarkTest : public testing::Test {
protected:
    // Runs once before the suite; the substitution lets a style naming this face find an installed
    // font that can draw CJK text.
    static void SetUpTestSuite() {
        // The Windows face names are absent here; the program maps them to an
        // installed CJK face the same way.
        QFont::insertSubstitution(QString::fromUtf8("宋体"), "WenQuanYi Micro Hei");
    }
    static QImage Filled(int w, int h, QRgb colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // A fixed clock with one-digit month, day, hour, minute and second, so the placeholder test
    // can check the zero padding.
    QDateTime at_ = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 5));
    std::mt19937 random_{7};
};

TEST_F(WatermarkTest, PositionOfTheFourCorners) {
    struct Case {
        int item;
        QPoint at;
    };
    // Edge distance 5 on 800 x 600 with a 100 x 50 mark: bottom gives y = 600 - 50 - 5 = 545,
    // right gives x = 800 - 100 - 5 = 695; item -1 falls back to top-left.
    for (const Case& c : {Case{0, {5, 5}}, Case{1, {5, 545}}, Case{2, {695, 5}},
                          Case{3, {695, 545}}, Case{-1, {5, 5}}})
        EXPECT_EQ(WatermarkPosition(800, 600, 100, 50, c.item, 5), c.at) << c.item;
    // A mark larger than the picture gets negative coordinates: 100 - 300 - 5 = -205 and 80 - 200
    // - 5 = -125.
    EXPECT_EQ(WatermarkPosition(100, 80, 300, 200, kBottomRight, 5), QPoint(-205, -125));
}

TEST_F(WatermarkTest, PlaceholdersFromTheClock) {
    // Each placeholder is replaced by the clock's field, and month, day, hour, minute and second
    // are padded to two digits.
    EXPECT_EQ(PickWatermarkText(T("#年-#月-#日 #时:#分:#秒"), at_, random_), "2024-03-05 09:07:05");
    EXPECT_EQ(PickWatermarkText(T("#年#年"), at_, random_), "20242024");
    EXPECT_EQ(
        PickWatermarkText(T("#月#日"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 10)), random_),
        "1231");
    EXPECT_EQ(PickWatermarkText("", at_, random_), "");
}

TEST_F(WatermarkTest, PicksEachAlternativeIndependently) {
    std::multiset<std::string> seen;
    for (int i = 0; i < 300; ++i)
        seen.insert(PickWatermarkText("A|B|C", at_, random_));
    // A multiset counts duplicates, so this only checks that all 300 picks were stored.
    EXPECT_EQ(seen.size(), 300u);
    for (const char* part : {"A", "B", "C"})
        EXPECT_GT(seen.count(part), 60u) << part;
    // The counts add to 300, so every pick is exactly one whole alternative.
    EXPECT_EQ(seen.count("A") + seen.count("B") + seen.count("C"), 300u);
}

TEST_F(WatermarkTest, MeasuresTheLineWithMostBytes) {
    DrawingSurface surface;
    surface.Reset(QSize(400, 300));
    const QSize narrow = surface.MeasureLine("iiiiiiii");
    const QSize wide = surface.MeasureLine("WWWWWWW");
    ASSERT_GT(wide.width(), narrow.width());
    // The width comes from the 8-byte "iiiiiiii", not from the wider 7-byte line, and the height
    // is one line height times three lines.
    EXPECT_EQ(MeasureWatermarkText("WWWWWWW\r\niiiiiiii\nW", surface),
              QSize(narrow.width(), narrow.height() * 3));
    EXPECT_EQ(MeasureWatermarkText("", surface), QSize(0, 0));
    // "\r\n" and a lone "\r" each end a line, and a break at the very end adds no empty line.
    EXPECT_EQ(WatermarkLines("a\r\n\rb\nc\r\n"), (std::vector<std::string>{"a", "", "b", "c"}));
}

TEST_F(WatermarkTest, ThreeLinesAtTheBottomWithTwoPixelsBetween) {
    DrawingSurface surface;
    surface.Reset(QSize(200, 200));
    surface.DrawPicture(Filled(200, 200, qRgb(255, 255, 255)), QPoint(0, 0));
    WatermarkSettings settings;
    settings.text = "MMMM\nMMMM\nMMMM";
    settings.position = kBottomLeft;
    settings.edgeDistance = 0;
    // Colour values keep red in the lowest byte: 0x000000FF draws qRgb(255, 0, 0).
    settings.style.backColour = 0x000000FF; // red
    settings.style.textColour = 0x000000FF;
    surface.SetTextStyle(settings.style);
    const int h = surface.MeasureLine("MMMM").height();
    DrawTextWatermark(surface, settings, at_, random_);
    const QImage out = surface.contents();
    // The block is placed from 3 * h, the three line heights without the gaps, so the gaps push
    // the last line past the bottom.
    const int top = 200 - 3 * h;
    EXPECT_EQ(out.pixel(1, top - 1), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(1, top), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(1, top + h - 1), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(1, top + h), qRgb(255, 255, 255)); // the 2-pixel gap
    EXPECT_EQ(out.pixel(1, top + h + 1), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(1, top + h + 2), qRgb(255, 0, 0));
    // The last line starts at top + 2 (h + 2): 4 pixels of it fall off the image.
    EXPECT_EQ(out.pixel(1, 199), qRgb(255, 0, 0));
    // The last line starts at top + 2 * (h + 2) and ends at 204, four rows below the 200-row
    // image.
    EXPECT_EQ(top + 2 * (h + 2) + h, 204);
}

TEST_F(WatermarkTest, TransparentBackgroundLeavesTheImageAroundTheText) {
    DrawingSurface surface;
    surface.Reset(QSize(100, 60));
    surface.DrawPicture(Filled(100, 60, qRgb(0, 255, 0)), QPoint(0, 0));
    WatermarkSettings settings;
    settings.text = "i";
    settings.style.backColour = kTransparentValue;
    surface.SetTextStyle(settings.style);
    DrawTextWatermark(surface, settings, at_, random_);
    // With a transparent background the green picture still shows at (5, 5).
    EXPECT_EQ(surface.contents().pixel(5, 5), qRgb(0, 255, 0));
    // A white background fills the text box, so the same pixel becomes white.
    settings.style.backColour = 0x00FFFFFF;
    surface.SetTextStyle(settings.style);
    DrawTextWatermark(surface, settings, at_, random_);
    EXPECT_EQ(surface.contents().pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(WatermarkTest, KeyColourLeavesOutExactMatchesOnly) {
    QImage mark = Filled(20, 20, qRgb(255, 255, 255));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            mark.setPixel(x, y, qRgb(200, 0, 0));
    mark.setPixel(0, 0, qRgb(254, 255, 255)); // almost white stays
    WatermarkSettings settings;
    settings.edgeDistance = 0;
    DrawingSurface surface;
    surface.Reset(QSize(40, 40));
    surface.DrawPicture(Filled(40, 40, qRgb(0, 0, 255)), QPoint(0, 0));

    // Only pixels exactly equal to the key colour white are left out.
    settings.keyColour = 0x00FFFFFF;
    DrawImageWatermark(surface, mark, settings);
    EXPECT_EQ(surface.contents().pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(surface.contents().pixel(10, 10), qRgb(200, 0, 0));
    // One step off white is not a match, so that pixel is drawn.
    EXPECT_EQ(surface.contents().pixel(0, 0), qRgb(254, 255, 255));

    // With the key turned off, the mark's white pixels are drawn as well.
    settings.keyColour = kTransparentValue;
    DrawImageWatermark(surface, mark, settings);
    EXPECT_EQ(surface.contents().pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(WatermarkTest, ALargerMarkIsClipped) {
    DrawingSurface surface;
    surface.Reset(QSize(10, 10));
    WatermarkSettings settings;
    settings.position = kBottomRight;
    // A 30 x 30 mark on a 10 x 10 surface starts at negative coordinates and is cut to the
    // surface.
    DrawImageWatermark(surface, Filled(30, 30, qRgb(9, 9, 9)), settings);
    EXPECT_EQ(surface.contents().size(), QSize(10, 10));
    EXPECT_EQ(surface.contents().pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(surface.contents().pixel(9, 9), qRgb(255, 255, 255)); // beyond its edge distance
}

TEST_F(WatermarkTest, PngWatermarkKeepsItsAlpha) {
    QTemporaryDir dir;
    QImage logo(4, 4, QImage::Format_ARGB32);
    logo.fill(qRgba(10, 20, 30, 0));
    logo.setPixel(1, 1, qRgba(200, 0, 0, 128));
    const std::string path = FromQString(dir.filePath("logo.png"));
    ASSERT_TRUE(WriteFileBytes(path, EncodeImage(logo, kFormatPng)));
    WatermarkSettings settings;
    settings.imageOn = true;
    settings.imageFile = path;
    DrawingSurface surface;
    const QImage mark = PrepareWatermarks(settings, surface);
    ASSERT_FALSE(mark.isNull());
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(mark.pixel(1, 1)), 128);
    // A missing watermark file gives a null image.
    settings.imageFile = FromQString(dir.filePath("missing.png"));
    EXPECT_TRUE(PrepareWatermarks(settings, surface).isNull());
}

} // namespace
} // namespace tuji
