/*
 * Turns QImages into GIF bytes with libimagequant and giflib. Quantising forces each pixel to be
 * fully clear or fully opaque, fits a palette to a thinned-out sample of about 512 by 512 pixels
 * at most, then remaps every source pixel onto that palette with dithering. The palette is padded
 * to a power of two and written as the screen's table for a still picture, or as each frame's own
 * table in an animation. giflib writes into a std::string through a callback, and the bytes count
 * only after the writer closes successfully; every failure returns empty bytes.
 */
#include "modify/GifEncoder.h"

#include <algorithm>
#include <cmath>
#include <gif_lib.h>
#include <libimagequant.h>
#include <vector>

namespace tuji {
namespace {

// The quantiser's objects, each released with its own destroy call.
struct QuantAttributes {
    // Created at construction; Quantise checks it for null before any use.
    liq_attr* handle = liq_attr_create();
    ~QuantAttributes() {
        if (handle) liq_attr_destroy(handle);
    }
};
struct QuantImage {
    liq_image* handle = nullptr;
    ~QuantImage() {
        if (handle) liq_image_destroy(handle);
    }
};
struct QuantResult {
    liq_result* handle = nullptr;
    ~QuantResult() {
        if (handle) liq_result_destroy(handle);
    }
};
struct QuantHistogram {
    liq_histogram* handle = nullptr;
    ~QuantHistogram() {
        if (handle) liq_histogram_destroy(handle);
    }
};
struct GifColorMap {
    ColorMapObject* handle = nullptr;
    ~GifColorMap() {
        if (handle) GifFreeMapObject(handle);
    }
};

// The encoder owns its file record until EGifCloseFile, which also frees it.
class GifStreamWriter {
public:
    // The string becomes giflib's user data, and Append grows it with each block giflib writes; a
    // failed open leaves gif_ null, which callers check.
    explicit GifStreamWriter(std::string* out) {
        int error = 0;
        gif_ = EGifOpen(out, &GifStreamWriter::Append, &error);
    }
    // Closing in the destructor frees the file record on every early return.
    ~GifStreamWriter() { Close(); }
    GifStreamWriter(const GifStreamWriter&) = delete;
    GifStreamWriter& operator=(const GifStreamWriter&) = delete;

    GifFileType* get() const { return gif_; }
    // Returns false when nothing is open or closing fails. Closing writes the file's trailer, so
    // the output is complete only after a successful Close.
    bool Close() {
        if (!gif_) return false;
        int error = 0;
        bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
        gif_ = nullptr;
        return ok;
    }

private:
    static int Append(GifFileType* gif, const GifByteType* data, int length) {
        static_cast<std::string*>(gif->UserData)
            ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        // Returning the full length tells giflib that every byte was taken.
        return length;
    }
    GifFileType* gif_ = nullptr;
};

// GIF stores widths and heights in 16 bits.
constexpr int kMaxGifSide = 65535;
// Alpha below this turns a pixel fully see-through; at this value or above, the pixel becomes
// opaque.
constexpr int kTransparentBelowAlpha = 128;
// Speed 1 (best) to 10 (fastest); 6 keeps photographs smooth at a fraction of
// the default's time.
constexpr int kQuantiserSpeed = 6;
// The palette of a large picture is fitted to an evenly thinned-out copy of
// about this many pixels (whole pixels, no blended colours); every pixel is
// then mapped onto it. A photograph's colours are all in the copy.
constexpr qint64 kPaletteSamplePixels = 512 * 512;

std::vector<void*> RowPointers(const QImage& image) {
    std::vector<void*> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[y] = const_cast<uchar*>(image.constScanLine(y));
    return rows;
}

// One picture reduced to a palette: colour table (a power of two of at
// least two entries, as giflib wants), the index of every pixel and the
// see-through entry, if any.
struct PalettedPicture {
    std::vector<GifColorType> colours;
    std::vector<unsigned char> indices;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// A GIF pixel is see-through or not: below half alpha it becomes fully
// see-through, the rest opaque, so all see-through pixels share the one
// see-through palette entry.
QImage WithTwoLevelAlpha(QImage rgba) {
    for (int y = 0; y < rgba.height(); ++y) {
        unsigned char* p = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4) {
            // p[3] is alpha in RGBA8888 byte order. An alpha of 100 zeroes the whole pixel, so all
            // clear pixels share one colour; an alpha of 200 becomes 255.
            if (p[3] == 255) continue;
            if (p[3] < kTransparentBelowAlpha)
                p[0] = p[1] = p[2] = p[3] = 0;
            else
                p[3] = 255;
        }
    }
    return rgba;
}

bool Quantise(const QImage& image, PalettedPicture& out) {
    // An image without an alpha channel comes out opaque here, so the two-level pass runs only
    // where see-through pixels can exist.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.hasAlphaChannel()) rgba = WithTwoLevelAlpha(std::move(rgba));
    const int width = rgba.width();
    const int height = rgba.height();

    QuantAttributes attributes;
    if (!attributes.handle) return false;
    liq_set_speed(attributes.handle, kQuantiserSpeed);
    std::vector<void*> sourceRows = RowPointers(rgba);
    // rgba and sourceRows are declared before the quantiser objects that point into them, so they
    // are destroyed after those objects; sample and sampleImage follow the same order.
    QuantImage source;
    source.handle =
        liq_image_create_rgba_rows(attributes.handle, sourceRows.data(), width, height, 0);
    if (!source.handle) return false;

    QImage sample = rgba;
    const qint64 pixels = static_cast<qint64>(width) * height;
    // Example: a 1000 by 1000 picture has 1,000,000 pixels. Shrink is the square root of 262144 /
    // 1000000, which is 0.512, so the sample is 512 by 512. Fast scaling picks whole pixels, so
    // the sample holds only colours that occur in the picture.
    if (pixels > kPaletteSamplePixels) {
        const double shrink = std::sqrt(static_cast<double>(kPaletteSamplePixels) / pixels);
        sample = rgba.scaled(std::max(1, static_cast<int>(width * shrink)),
                             std::max(1, static_cast<int>(height * shrink)), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    }
    std::vector<void*> sampleRows = RowPointers(sample);
    QuantImage sampleImage;
    sampleImage.handle = liq_image_create_rgba_rows(attributes.handle, sampleRows.data(),
                                                    sample.width(), sample.height(), 0);
    // The palette comes from the histogram of the sample, not of the full image, which saves time
    // on large pictures.
    QuantHistogram histogram;
    histogram.handle = liq_histogram_create(attributes.handle);
    if (!sampleImage.handle || !histogram.handle ||
        liq_histogram_add_image(histogram.handle, attributes.handle, sampleImage.handle) != LIQ_OK)
        return false;
    QuantResult result;
    if (liq_histogram_quantize(histogram.handle, attributes.handle, &result.handle) != LIQ_OK)
        return false;
    // Full dithering applies when the whole source, not the sample, is remapped below.
    liq_set_dithering_level(result.handle, 1.0f);

    // One index byte per pixel, row after row; indexRows points the quantiser at each row of this
    // buffer.
    out.indices.assign(static_cast<size_t>(width) * height, 0);
    std::vector<unsigned char*> indexRows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        indexRows[y] = out.indices.data() + static_cast<size_t>(y) * width;
    if (liq_write_remapped_image_rows(result.handle, source.handle, indexRows.data()) != LIQ_OK)
        return false;
    const liq_palette* palette = liq_get_palette(result.handle);
    if (!palette || palette->count == 0) return false;

    // Example: 5 colours give a table of 8, and 1 colour gives a table of 2; the unused entries
    // stay black.
    int tableSize = 2;
    while (tableSize < static_cast<int>(palette->count))
        tableSize *= 2;
    out.colours.assign(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    out.transparentIndex = NO_TRANSPARENT_COLOR;
    int lowestAlpha = 256;
    for (unsigned i = 0; i < palette->count; ++i) {
        out.colours[i] =
            GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
        // The entry with the lowest alpha becomes the see-through index when that alpha is under
        // 128. With entries of alpha 255, 0 and 255, it is entry 1. An opaque palette leaves
        // NO_TRANSPARENT_COLOR.
        if (palette->entries[i].a < lowestAlpha) {
            lowestAlpha = palette->entries[i].a;
            if (lowestAlpha < kTransparentBelowAlpha) out.transparentIndex = static_cast<int>(i);
        }
    }
    return true;
}

bool PutControl(GifFileType* gif, int disposal, int delayCentiseconds, int transparentIndex) {
    GraphicsControlBlock control{};
    control.DisposalMode = disposal;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    // Packs the control block into the four bytes of the extension.
    EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
}

// The picture's rows, with its own colour table unless `colourMap` is null
// (then the screen's table serves).
bool PutPicture(GifFileType* gif, const PalettedPicture& picture, int width, int height,
                const ColorMapObject* colourMap) {
    // Each picture covers the whole screen from its top-left corner and is not interlaced.
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, colourMap) != GIF_OK) return false;
    for (int y = 0; y < height; ++y) {
        auto* row =
            const_cast<GifPixelType*>(picture.indices.data() + static_cast<size_t>(y) * width);
        if (EGifPutLine(gif, row, width) != GIF_OK) return false;
    }
    return true;
}

// The loop count the way browsers read it: 0 repeats forever.
bool PutLooping(GifFileType* gif, int loops) {
    // The application extension that players read for looping: an 11-byte identifier, then a
    // sub-block holding 1 and the count in little-endian order, so 300 loops are written as 44 and
    // 1.
    const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType count[] = {1, static_cast<GifByteType>(loops & 0xFF),
                                 static_cast<GifByteType>((loops >> 8) & 0xFF)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof name, name) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof count, count) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool FitsGif(const QImage& image) {
    return !image.isNull() && image.width() <= kMaxGifSide && image.height() <= kMaxGifSide;
}

} // namespace

std::string EncodeGif(const QImage& image) {
    if (!FitsGif(image)) return {};
    PalettedPicture picture;
    if (!Quantise(image, picture)) return {};
    GifColorMap colourMap;
    colourMap.handle =
        GifMakeMapObject(static_cast<int>(picture.colours.size()), picture.colours.data());
    if (!colourMap.handle) return {};

    std::string out;
    GifStreamWriter writer(&out);
    GifFileType* gif = writer.get();
    if (!gif) return {};
    const bool transparent = picture.transparentIndex != NO_TRANSPARENT_COLOR;
    // True asks for the newer GIF version, which the graphics control extension for transparency
    // needs.
    EGifSetGifVersion(gif, transparent);
    // The palette becomes the global table, with its bit depth as the colour resolution and
    // background index 0.
    if (EGifPutScreenDesc(gif, image.width(), image.height(), colourMap.handle->BitsPerPixel, 0,
                          colourMap.handle) != GIF_OK)
        return {};
    if (transparent && !PutControl(gif, DISPOSAL_UNSPECIFIED, 0, picture.transparentIndex))
        return {};
    // A null map makes the picture use the screen's table.
    if (!PutPicture(gif, picture, image.width(), image.height(), nullptr)) return {};
    // The trailer is written only here; a failed close discards everything.
    if (!writer.Close()) return {};
    return out;
}

std::string EncodeGifAnimation(const std::vector<QImage>& frames, const std::vector<int>& delays,
                               int loopCount) {
    // Only the first frame's size is checked; it sets the screen size for every frame.
    if (frames.empty() || !FitsGif(frames.front())) return {};
    // A single frame is written as a still GIF, with no loop extension.
    if (frames.size() == 1) return EncodeGif(frames.front());
    const int width = frames.front().width();
    const int height = frames.front().height();
    std::string out;
    GifStreamWriter writer(&out);
    GifFileType* gif = writer.get();
    if (!gif) return {};
    EGifSetGifVersion(gif, true);
    // No global table: every frame carries its own palette.
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK) return {};
    // Without the extension the animation plays once; with it, -1 (forever)
    // is written as 0.
    if (loopCount != 0 && !PutLooping(gif, loopCount < 0 ? 0 : loopCount)) return {};
    for (size_t i = 0; i < frames.size(); ++i) {
        // Every frame is whole (already composed over the ones before), so
        // a see-through frame clears its area before the next one.
        const QImage frame = frames[i].size() == QSize(width, height)
                                 ? frames[i]
                                 : frames[i].copy(0, 0, width, height);
        PalettedPicture picture;
        if (!Quantise(frame, picture)) return {};
        GifColorMap colourMap;
        colourMap.handle =
            GifMakeMapObject(static_cast<int>(picture.colours.size()), picture.colours.data());
        if (!colourMap.handle) return {};
        const bool transparent = picture.transparentIndex != NO_TRANSPARENT_COLOR;
        // Milliseconds become hundredths, rounded: 95 ms gives 10 and 94 ms gives 9. A negative
        // delay counts as 0, and a frame without a delay gets 0.
        const int delay = i < delays.size() ? (std::max(0, delays[i]) + 5) / 10 : 0;
        // A see-through frame clears its area before the next one is drawn; an opaque frame stays.
        // Delays are capped at 65535 hundredths to fit the 16-bit field.
        if (!PutControl(gif, transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT,
                        std::min(delay, 65535), picture.transparentIndex))
            return {};
        if (!PutPicture(gif, picture, width, height, colourMap.handle)) return {};
    }
    if (!writer.Close()) return {};
    return out;
}

} // namespace tuji
