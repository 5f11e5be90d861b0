// What a modified picture keeps of its source: transparency, orientation,
// animation, pixel size of the text, colour profile; and the pictures other
// tools decode that the page must decode too.

#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "modify/JpegDecoder.h"
#include "modify/ModifyJob.h"
#include "text/Encoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tuji {
namespace {

// Reads a sample file from the modify folder under the test data root named at build time.
std::string Sample(const char* name) {
    return ReadFileBytes(std::string(TUJI_TEST_DATA) + "/modify/" + name);
}

// One file in a folder of its own, modified in place by a job.
class OneFileJob {
public:
    // The folder is made inside the temporary directory, which is deleted with this object, so
    // every job gets an empty folder holding only the one file.
    explicit OneFileJob(const std::string& name, const std::string& bytes) : name_(name) {
        folder_ = FromQString(dir_.path()) + "/pics";
        QDir().mkpath(ToQString(folder_));
        EXPECT_TRUE(WriteFileBytes(Path(name), bytes));
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // The type filter returns the file's name and processEvents does nothing, so the job runs
    // through the folder in one call; the result is read from `resultName` when a conversion
    // renames the file, otherwise from the source name, as the job writes in place.
    std::string Run(const ModifyJobSettings& settings, const std::string& resultName = {}) {
        ModifyJobHooks hooks;
        hooks.typeFilter = [this] { return name_; };
        hooks.processEvents = [] {};
        ModifyJob job(settings, hooks);
        job.Run(folder_, ListingMode::FileSystemObject);
        return ReadFileBytes(Path(resultName.empty() ? name_ : resultName));
    }

private:
    QTemporaryDir dir_;
    std::string folder_;
    std::string name_;
};

std::string PngOf(const QImage& image) {
    return EncodeImage(image, kFormatPng);
}

// Format_ARGB32 by default so a fill colour's alpha is kept; pass Format_RGB32 for an opaque page.
QImage Solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Largest difference over the four channels, so a tolerance bounds every channel at once.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Mean difference per channel, premultiplied: the colour hidden under a
// see-through pixel does not count.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A size mismatch returns a huge value so that every "less than" check on it fails.
    if (x.size() != y.size()) return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum +=
                std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
    }
    // Divides by four channels times the pixel count, giving the average difference per channel on
    // the 0 to 255 scale.
    return sum / (4.0 * x.width() * x.height());
}

// Writes the logo as a PNG so its alpha survives on disk.
std::string WriteLogo(const QTemporaryDir& dir, const QImage& logo) {
    const std::string path = FromQString(dir.filePath("logo.png"));
    EXPECT_TRUE(WriteFileBytes(path, PngOf(logo)));
    return path;
}

// With edge distance 0 the logo's top-left pixel lands on the picture's top-left pixel, so test
// coordinates inside the logo are the same in both.
ModifyJobSettings LogoAtTopLeft(const std::string& logoPath) {
    ModifyJobSettings settings;
    settings.watermarks.imageOn = true;
    settings.watermarks.imageFile = logoPath;
    settings.watermarks.position = kTopLeft;
    settings.watermarks.edgeDistance = 0;
    return settings;
}

// --- transparency ---------------------------------------------------------

TEST(Transparency, APngLogoIsBlendedByItsAlpha) {
    QTemporaryDir dir;
    QImage logo = Solid(20, 10, qRgba(0, 0, 0, 0)); // left half see-through
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            logo.setPixel(x, y, qRgba(255, 0, 0, 128)); // right half half red
    const std::string logoPath = WriteLogo(dir, logo);
    for (const char* name : {"photo.png", "photo.bmp"}) {
        // The photo is opaque grey, so only the logo's alpha can change a pixel.
        const QImage photo = Solid(60, 40, qRgb(100, 100, 100), QImage::Format_RGB32);
        OneFileJob job(
            name, EncodeImage(photo, std::string(name) == "photo.png" ? kFormatPng : kFormatBmp));
        const QImage out = DecodeImage(job.Run(LogoAtTopLeft(logoPath)));
        ASSERT_EQ(out.size(), QSize(60, 40)) << name;
        // Pixel (3, 5) lies in the logo's clear half, so the photo must show through unchanged
        // rather than become black.
        EXPECT_LE(Distance(out.pixel(3, 5), qRgb(100, 100, 100)), 1) << name; // not black
        // Half red over grey: 100 + (255 - 100) * 128 / 255 is about 178 for red, and 100 * 127 /
        // 255 is about 50 for green and blue.
        EXPECT_LE(Distance(out.pixel(15, 5), qRgb(178, 50, 50)), 2) << name;
        // Pixel (30, 20) lies outside the 20 x 10 logo, so the photo is kept exactly there.
        EXPECT_EQ(out.pixel(30, 20), qRgb(100, 100, 100)) << name;
    }
}

// Every pixel outside the watermark keeps the source's alpha (for a GIF,
// which has only see-through or not, `tolerance` 255: see-through and opaque
// pixels stay so).
void ExpectAlphaKept(const QImage& source, const QImage& out, QRect mark, int tolerance) {
    // Both checks must hold before the pixel loop, which reads both images at the source's size.
    ASSERT_EQ(out.size(), source.size());
    ASSERT_TRUE(out.hasAlphaChannel());
    int seeThrough = 0, wrong = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // An empty `mark`, as passed by the conversion test, contains no point, so then every
            // pixel is checked.
            if (mark.contains(x, y)) continue;
            const int a = qAlpha(source.pixel(x, y));
            seeThrough += a == 0;
            const int b = qAlpha(out.pixel(x, y));
            // In the tolerance-255 mode, half-clear source pixels are not checked; only fully
            // clear and fully opaque ones must stay so.
            wrong += tolerance == 255 ? (a == 0 && b != 0) || (a == 255 && b != 255)
                                      : std::abs(b - a) > tolerance;
        }
    // Makes sure the sample has enough clear area for the check to mean something.
    EXPECT_GT(seeThrough, 100);
    EXPECT_EQ(wrong, 0);
}

TEST(Transparency, ATransparentPngOrGifKeepsItsSeeThroughPixels) {
    QTemporaryDir dir;
    // An opaque 8 x 8 logo; ExpectAlphaKept skips its square, and pixel (2, 2) inside it must be
    // the logo's blue.
    const std::string logoPath = WriteLogo(dir, Solid(8, 8, qRgb(0, 0, 255)));
    for (const char* name : {"pillow-transparent.png", "pillow-transparent.gif"}) {
        const std::string bytes = Sample(name);
        const QImage source = DecodeImage(bytes);
        ASSERT_TRUE(source.hasAlphaChannel()) << name;
        OneFileJob job(name, bytes);
        const QImage out = DecodeImage(job.Run(LogoAtTopLeft(logoPath)));
        ExpectAlphaKept(source, out, QRect(0, 0, 8, 8), 0);
        EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 255)) << name;
    }
}

TEST(Transparency, ConversionKeepsAlphaWhereTheFormatCanHoldIt) {
    const std::string bytes = Sample("pillow-transparent.png");
    const QImage source = DecodeImage(bytes);
    struct Case {
        int item;
        const char* extension;
        int tolerance; // -1: no alpha in the format, see-through becomes white
    };
    // The items are the conversion targets: 4 PNG, 5 WebP, 3 TIFF, 2 GIF, 1 JPEG and 0 BMP; WebP
    // may shift alpha by 2 and GIF keeps only clear or opaque.
    for (const Case& c : {Case{4, "png", 0}, Case{5, "webp", 2}, Case{3, "tiff", 0},
                          Case{2, "gif", 255}, Case{1, "jpg", -1}, Case{0, "bmp", -1}}) {
        // The source is always "t.png", and the converted result is read under the target
        // extension.
        OneFileJob job("t.png", bytes);
        ModifyJobSettings settings;
        settings.resize.convertOn = true;
        settings.resize.targetItem = c.item;
        const QImage out = DecodeImage(job.Run(settings, std::string("t.") + c.extension));
        ASSERT_EQ(out.size(), source.size()) << c.extension;
        if (c.tolerance >= 0) {
            SCOPED_TRACE(c.extension);
            ExpectAlphaKept(source, out, QRect(), c.tolerance);
            continue;
        }
        EXPECT_FALSE(out.hasAlphaChannel()) << c.extension;
        // Every seventh pixel in each direction is sampled; where the source was fully clear, the
        // flattened result must be near white (grey 240 or more).
        for (int y = 0; y < source.height(); y += 7)
            for (int x = 0; x < source.width(); x += 7)
                if (qAlpha(source.pixel(x, y)) == 0) {
                    ASSERT_GE(qGray(out.pixel(x, y)), 240) << c.extension << " " << x << "," << y;
                }
    }
}

// --- orientation ----------------------------------------------------------

TEST(Orientation, AnExifRotatedPhotoIsDecodedUpright) {
    // The sample holds the baseline picture's pixels stored turned, with
    // orientation 6 telling viewers to turn them back.
    const QImage upright = DecodeImage(Sample("pillow-hopper-baseline.jpg"));
    const QImage turned = DecodeImage(Sample("pillow-hopper_orientation_6.jpg"));
    ASSERT_FALSE(turned.isNull());
    // A mean difference under 6 per channel allows for the JPEG re-encoding of the turned pixels.
    EXPECT_LT(MeanDifference(turned, upright), 6.0);
}

TEST(Orientation, TheWatermarkLandsWhereTheUserSeesTheCornerAndTheResultStandsUpright) {
    QTemporaryDir dir;
    const std::string logoPath = WriteLogo(dir, Solid(10, 10, qRgb(255, 0, 0)));
    // The file is the turned sample, so the job must turn the pixels upright before the logo goes
    // into the corner the user sees.
    OneFileJob job("phone.jpg", Sample("pillow-hopper_orientation_6.jpg"));
    const std::string out = job.Run(LogoAtTopLeft(logoPath));
    const JpegHeader header = ReadJpegHeader(out);
    ASSERT_TRUE(header.valid);
    // After turning the pixels, the orientation tag must read 1, or an EXIF-aware viewer would
    // turn the picture a second time.
    EXPECT_EQ(header.orientation, 1); // no stale tag turns it again
    // Read without any orientation handling, as a viewer that ignores EXIF.
    const QImage shown(QImage::fromData(QByteArray::fromStdString(out), "jpeg"));
    // Pixel (4, 4) lies inside the 10 x 10 red logo; a tolerance of 40 allows for JPEG colour
    // loss.
    EXPECT_LE(Distance(shown.pixel(4, 4), qRgb(255, 0, 0)), 40);
    QImage upright = DecodeImage(Sample("pillow-hopper-baseline.jpg"));
    // Compares only rows from 20 down, below the logo, with the same area of the upright baseline.
    const QImage rest = shown.copy(0, 20, 128, 108);
    EXPECT_LT(MeanDifference(rest, upright.copy(0, 20, 128, 108)), 8.0);
}

// --- animation ------------------------------------------------------------

struct GifFacts {
    int frames = 0;
    std::vector<int> delays;
    int loops = 0;
    QSize size;
    std::vector<QImage> images;
};

GifFacts FactsOf(const std::string& bytes) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The reader reads from an in-memory buffer, with the format forced to GIF.
    QImageReader reader(&buffer, "gif");
    GifFacts facts;
    // imageCount is asked before reading, so the loop is bounded by the count the file declares.
    facts.frames = reader.imageCount();
    facts.size = reader.size();
    for (int i = 0; i < facts.frames; ++i) {
        QImage frame;
        // A frame that fails to read ends the loop, so `images` and `delays` may then hold fewer
        // entries than `frames`.
        if (!reader.read(&frame)) break;
        facts.images.push_back(frame);
        // The delay is taken right after each read, so the lists line up frame by frame;
        // LoopingIsWrittenBack checks that order against known delays.
        facts.delays.push_back(reader.nextImageDelay());
    }
    // The loop count is read after all frames have been read.
    facts.loops = reader.loopCount();
    return facts;
}

TEST(Animation, ScalingOrWatermarkingAnAnimatedGifKeepsEveryFrameWithItsDelay) {
    const std::string bytes = Sample("image-rs-anim-mixed-disposal.gif");
    const GifFacts before = FactsOf(bytes);
    ASSERT_EQ(before.frames, 5);
    QTemporaryDir dir;
    const std::string logoPath = WriteLogo(dir, Solid(3, 3, qRgb(255, 0, 0)));
    ModifyJobSettings scale;
    scale.resize.scaleOn = true;
    struct Case {
        const char* what;
        ModifyJobSettings settings;
        QSize size;
    };
    // The scale case expects half the canvas size from the default scale settings; the logo case
    // expects the size unchanged.
    for (const Case& c : {Case{"scale", scale, before.size / 2},
                          Case{"logo", LogoAtTopLeft(logoPath), before.size}}) {
        OneFileJob job("anim.gif", bytes);
        const GifFacts after = FactsOf(job.Run(c.settings));
        EXPECT_EQ(after.frames, before.frames) << c.what;
        EXPECT_EQ(after.delays, before.delays) << c.what;
        EXPECT_EQ(after.loops, before.loops) << c.what;
        EXPECT_EQ(after.size, c.size) << c.what;
        ASSERT_EQ(after.images.size(), before.images.size()) << c.what;
        for (size_t i = 0; i < after.images.size(); ++i) {
            // Each source frame is scaled to the expected size, but it is compared only in the
            // logo case, where the sizes match.
            const QImage expected =
                before.images[i].scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (c.size == before.size) {
                // The 3 x 3 red logo covers pixel (1, 1) in every frame.
                EXPECT_LE(Distance(after.images[i].pixel(1, 1), qRgb(255, 0, 0)), 8) << i;
                // The 12 x 12 area from (4, 4) is outside the logo, so there the frame must match
                // its source.
                EXPECT_LT(
                    MeanDifference(after.images[i].copy(4, 4, 12, 12), expected.copy(4, 4, 12, 12)),
                    3.0)
                    << i;
            }
        }
    }
}

TEST(Animation, LoopingIsWrittenBack) {
    QImage a = Solid(6, 4, qRgb(255, 0, 0)), b = Solid(6, 4, qRgb(0, 0, 255));
    // Each loop count, including -1 and 0, must survive the encode and decode round trip.
    for (int loops : {-1, 0, 3}) {
        const GifFacts facts =
            FactsOf(EncodeFrames({{a, b, a}, {100, 250, 40}, loops}, kFormatGif));
        EXPECT_EQ(facts.frames, 3) << loops;
        EXPECT_EQ(facts.delays, (std::vector<int>{100, 250, 40})) << loops;
        EXPECT_EQ(facts.loops, loops);
    }
}

// --- text size ------------------------------------------------------------

// Rows holding dark pixels: the text's height.
int InkHeight(const QImage& image) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    // The height runs from the first to the last row holding ink inclusive, and is 0 when no pixel
    // is dark.
    return top < 0 ? 0 : bottom - top + 1;
}

TEST(TextWatermark, SameHeightInPixelsAt72And300Dpi) {
    ModifyJobSettings settings;
    settings.watermarks.textOn = true;
    settings.watermarks.text = "Hg";
    settings.watermarks.style.fontName = "DejaVu Sans";
    settings.watermarks.style.fontSize = 12;
    settings.watermarks.style.textColour = 0;
    // A transparent background leaves the white page, so only the black text counts as ink.
    settings.watermarks.style.backColour = kTransparentValue;
    std::vector<int> heights;
    // 2835 and 11811 dots per metre are 72 and 300 dots per inch (divide by 39.37).
    for (int dotsPerMetre : {2835, 11811}) { // 72 and 300 dpi
        QImage page = Solid(300, 200, qRgb(255, 255, 255), QImage::Format_RGB32);
        page.setDotsPerMeterX(dotsPerMetre);
        page.setDotsPerMeterY(dotsPerMetre);
        OneFileJob job("scan.png", PngOf(page));
        const QImage out = DecodeImage(job.Run(settings));
        heights.push_back(InkHeight(out));
        EXPECT_EQ(out.dotsPerMeterX(), dotsPerMetre); // the stored resolution stays
    }
    EXPECT_GT(heights[0], 8);
    EXPECT_LT(heights[0], 25); // 12 points at 96 dpi: 16 pixels of font
    // Equal heights show that the font size does not follow the stored resolution.
    EXPECT_EQ(heights[0], heights[1]);
}

// --- colour profiles ------------------------------------------------------

// The sample with an APP2 ICC segment whose profile header names CMYK data.
std::string WithCmykProfile(const std::string& jpeg) {
    // Builds a bare 132-byte ICC header: bytes 0 to 3 hold the profile size big-endian (132),
    // offset 12 the device class, 16 the colour space CMYK, 20 the connection space, and 36 the
    // required 'acsp' signature.
    std::string profile(132, '\0');
    profile[3] = static_cast<char>(132);
    profile.replace(12, 4, "prtr");
    profile.replace(16, 4, "CMYK");
    profile.replace(20, 4, "Lab ");
    profile.replace(36, 4, "acsp");
    // The APP2 payload is the null-terminated ICC_PROFILE tag, then chunk 1 of 1 total chunks,
    // then the profile.
    std::string segment = std::string("ICC_PROFILE\0", 12) + '\x01' + '\x01' + profile;
    // A JPEG segment length counts its own two length bytes, but not the marker.
    const size_t length = segment.size() + 2;
    std::string marker = "\xFF\xE2";
    marker += static_cast<char>(length >> 8);
    marker += static_cast<char>(length & 0xFF);
    // The segment goes right after the two-byte start-of-image marker.
    return jpeg.substr(0, 2) + marker + segment + jpeg.substr(2);
}

TEST(ColourProfiles, CmykPixelsBecomeRgbWithoutTheCmykProfile) {
    const QImage rgb = DecodeImage(Sample("pillow-pil_sample_rgb.jpg"));
    const std::string cmyk = WithCmykProfile(Sample("pillow-pil_sample_cmyk.jpg"));
    const QImage decoded = DecodeImage(cmyk);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_LT(MeanDifference(decoded, rgb), 8.0);
    // The decoded picture carries no colour space, so the CMYK profile is not attached to the RGB
    // pixels.
    EXPECT_FALSE(decoded.colorSpace().isValid());
    OneFileJob job("cmyk.jpg", cmyk);
    ModifyJobSettings settings;
    settings.resize.convertOn = true;
    settings.resize.targetItem = 4;
    const std::string png = job.Run(settings, "cmyk.png");
    ASSERT_FALSE(png.empty());
    // No iCCP chunk in the PNG means no profile was written for the converted pixels.
    EXPECT_EQ(png.find("iCCP"), std::string::npos);
    EXPECT_LT(MeanDifference(DecodeImage(png), rgb), 8.0);
}

TEST(ColourProfiles, AnRgbProfileComesOutWithThePixels) {
    const std::string jpeg = Sample("pillow-rgb-icc.jpg");
    ASSERT_TRUE(DecodeImage(jpeg).colorSpace().isValid());
    OneFileJob job("icc.jpg", jpeg);
    ModifyJobSettings settings;
    settings.resize.convertOn = true;
    settings.resize.targetItem = 4;
    // An RGB profile, in contrast, must reach the PNG as an iCCP chunk.
    EXPECT_NE(job.Run(settings, "icc.png").find("iCCP"), std::string::npos);
}

// --- decoding what other tools decode -------------------------------------

TEST(Decoding, AJpegLackingOnlyItsEndMarkerDecodesButOneCutShortDoesNot) {
    const std::string whole = Sample("pillow-hopper-baseline.jpg");
    // The sample ends in the end-of-image marker FF D9, which is cut off next.
    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    const std::string noEnd = whole.substr(0, whole.size() - 2);
    const QImage full = DecodeImage(whole);
    const QImage decoded = DecodeImage(noEnd);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded, full);
    // Cut to two thirds, the scan data is incomplete, so decoding must fail rather than return a
    // partly grey picture.
    EXPECT_TRUE(DecodeImage(whole.substr(0, whole.size() * 2 / 3)).isNull());
    EXPECT_TRUE(DecodeImage(Sample("pillow-truncated_jpeg.jpg")).isNull());
}

class AllocationLimit : public testing::Test {
protected:
    // Saves Qt's global reader allocation limit and lowers it to 1 MB, so full decodes of larger
    // pictures fail; TearDown restores it for later tests.
    void SetUp() override {
        saved_ = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(1); // megabytes
    }
    void TearDown() override { QImageReader::setAllocationLimit(saved_); }
    int saved_ = 0;
};

TEST_F(AllocationLimit, ALargeJpegThatOnlyNeedsAReducedDecodeIsScaled) {
    // 1000 x 800 needs 3.2 MB decoded, its eighth 50 KB.
    const std::string jpeg =
        EncodeImage(Solid(1000, 800, qRgb(30, 90, 160), QImage::Format_RGB32), kFormatJpeg);
    // A full decode is over the limit, which shows that the job below must take another path.
    EXPECT_TRUE(DecodeImage(jpeg).isNull());
    OneFileJob job("big.jpg", jpeg);
    ModifyJobSettings settings;
    settings.resize.scaleOn = true;
    settings.resize.scalePercent = 10;
    const std::string out = job.Run(settings);
    // 10% of 1000 x 800 is 100 x 80, read from the result's header.
    EXPECT_EQ(PeekImageSize(out), QSize(100, 80));
}

TEST(Decoding, RareButSoundFilesOtherToolsRead) {
    struct Case {
        const char* name;
        QSize size;
    };
    // Expected sizes of unusual but valid BMP, CUR, ICO and 12-bit TIFF samples; a null decode has
    // an empty size and fails the check.
    for (const Case& c :
         {Case{"image-rs-V3_R5_G6_B5.bmp", {6, 6}}, Case{"image-rs-V3_A4_R4_G4_B4.bmp", {6, 6}},
          Case{"image-rs-V3_X8_R8_G8_B8.bmp", {6, 6}}, Case{"pillow-mask_1.cur", {1, 4}},
          Case{"image-rs-lenient-bpp.ico", {256, 256}},
          Case{"pillow-hopper_unexpected.ico", {16, 16}},
          Case{"pillow-12bit.cropped.tif", {100, 100}}}) {
        const QImage image = DecodeImage(Sample(c.name));
        EXPECT_EQ(image.size(), c.size) << c.name;
    }
    // The three BMPs hold one picture in three pixel layouts.
    const QImage a = DecodeImage(Sample("image-rs-V3_R5_G6_B5.bmp"));
    const QImage b = DecodeImage(Sample("image-rs-V3_X8_R8_G8_B8.bmp"));
    // The R5G6B5 layout holds fewer bits than X8R8G8B8, so the check allows a mean difference
    // under 8.
    EXPECT_LT(MeanDifference(a, b), 8.0);
    // The sample is dark (12-bit values 0 to 30), but not one flat colour.
    const QImage grey = DecodeImage(Sample("pillow-12bit.cropped.tif"));
    int lowest = 255, highest = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            lowest = std::min(lowest, qGray(grey.pixel(x, y)));
            highest = std::max(highest, qGray(grey.pixel(x, y)));
        }
    // Brighter than the darkest pixel shows that the 12-bit values were spread out rather than all
    // decoded as one grey.
    EXPECT_GT(highest, lowest);
}

// --- output formats -------------------------------------------------------

TEST(OutputFormats, PngAndWebpAfterTheOldItemsAndTheQualityCounts) {
    QImage photo(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (y * 5) % 256));
    const std::string source = EncodeImage(photo, kFormatPng);
    struct Case {
        int item;
        const char* name;
        std::string_view magic;
        size_t at;
    };
    // The PNG signature is at offset 0; a WebP file starts with "RIFF" and a 4-byte size, so
    // "WEBP" is at offset 8.
    for (const Case& c : {Case{4, "p.png", "\x89PNG", 0}, Case{5, "p.webp", "WEBP", 8}}) {
        OneFileJob job("p.png", source);
        ModifyJobSettings settings;
        settings.resize.convertOn = true;
        settings.resize.targetItem = c.item;
        const std::string out = job.Run(settings, c.name);
        EXPECT_EQ(std::string_view(out).substr(c.at, c.magic.size()), c.magic) << c.name;
        if (c.item == 4) {
            // PNG is lossless, so the decoded result must equal the source pixel for pixel.
            EXPECT_EQ(DecodeImage(out), photo); // lossless
        }
    }
    // A JPEG becomes a WebP straight from its luma and chroma planes, and
    // looks as the RGB way would make it; a turned one still stands upright.
    for (const char* name : {"pillow-hopper-baseline.jpg", "pillow-hopper_orientation_6.jpg"}) {
        OneFileJob job("h.jpg", Sample(name));
        ModifyJobSettings settings;
        settings.resize.convertOn = true;
        settings.resize.targetItem = 5;
        // Both samples must come out looking like the upright baseline, so the turned one is
        // turned upright during conversion.
        const QImage webp = DecodeImage(job.Run(settings, "h.webp"));
        EXPECT_LT(MeanDifference(webp, DecodeImage(Sample("pillow-hopper-baseline.jpg"))), 6.0)
            << name;
    }
    for (int format : {kFormatJpeg, kFormatWebp}) {
        const size_t low = EncodeImage(photo, format, 10).size();
        const size_t high = EncodeImage(photo, format, 95).size();
        // Quality 95 must give more than twice the bytes of quality 10, or the size check below
        // could not tell qualities apart.
        EXPECT_LT(low * 2, high) << format;
        OneFileJob job("q.png", source);
        ModifyJobSettings settings;
        settings.resize.convertOn = true;
        // JPEG is conversion item 1 and WebP item 5.
        settings.resize.targetItem = format == kFormatJpeg ? 1 : 5;
        settings.resize.quality = 10;
        const std::string out = job.Run(settings, format == kFormatJpeg ? "q.jpg" : "q.webp");
        // The same size as a direct encode at quality 10 shows that the job passes the quality
        // setting to the encoder.
        EXPECT_EQ(out.size(), low) << format;
    }
}

} // namespace
} // namespace tuji
