/*
 * Decodes image files that a stock reader refuses or mishandles. BMP files with OS/2, V2 or V3
 * headers are rewritten with a V4 header. ICO and CUR files are parsed entry by entry, and the
 * largest entry that decodes is kept. TIFF is read through libtiff from memory. Icon bitmaps below
 * 32 bits are rewrapped as standalone BMP files for Qt's reader and then get their AND mask, while
 * PNG entries go to Qt directly. TIFFs use libtiff's RGBA reader when it accepts the file, and
 * grey samples of 2 to 16 bits are otherwise unpacked by hand; Fits bounds every picture first.
 */
#include "modify/LenientDecoders.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace tuji {
namespace {

// Reads past the end give 0 instead of touching memory, so a truncated header reads as zero and
// fails the size checks that follow.
std::uint32_t Le32(std::string_view b, size_t at) {
    if (at + 4 > b.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
unsigned Le16(std::string_view b, size_t at) {
    if (at + 2 > b.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
// Unchecked: `b` must already hold at least at + 4 bytes.
void PutLe32(std::string& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// fromRawData wraps the bytes without copying, so they must stay alive until read returns; the
// named format makes Qt use that decoder without sniffing.
QImage DecodeWithQt(std::string_view bytes, const char* format) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

// Each side is at most 65535, and at 4 bytes a pixel the total must stay within the limit (0 or
// less means none). For example, a 67108864-byte limit admits 4096 x 4096 exactly.
bool Fits(qint64 width, qint64 height, qint64 limitBytes) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
           (limitBytes <= 0 || width * height * 4 <= limitBytes);
}

constexpr std::uint32_t kV4HeaderSize = 108;
constexpr size_t kFileHeaderSize = 14;

// One icon entry's DIB (BITMAPINFOHEADER, colours, XOR pixels, AND mask).
QImage DecodeIconBitmap(std::string_view dib, qint64 limitBytes) {
    const std::uint32_t headerSize = Le32(dib, 0);
    if (headerSize < 40 || headerSize > dib.size()) return {};
    const qint64 width = static_cast<std::int32_t>(Le32(dib, 4));
    // The stored height covers the XOR and AND halves together, so a 32 x 32 icon says 64.
    const qint64 height = static_cast<std::int32_t>(Le32(dib, 8)) / 2; // XOR and AND halves
    const unsigned bits = Le16(dib, 14);
    const std::uint32_t compression = Le32(dib, 16);
    if (!Fits(width, height, limitBytes) || compression != 0) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};
    std::uint32_t colours = Le32(dib, 32);
    // A palette count of 0 or one too large means the full palette: 8 bits gives 256 entries, 1024
    // bytes before the pixels.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
    if (bits > 8) colours = 0;
    // Rows are padded to 32 bits. Width 20 at 4 bits gives (80 + 31) / 32 * 4 = 12 bytes, and the
    // 1-bit mask (20 + 31) / 32 * 4 = 4 bytes.
    const qint64 xorStride = (width * bits + 31) / 32 * 4;
    const qint64 andStride = (width + 31) / 32 * 4;
    const qint64 pixelsAt = headerSize + colours * 4;
    const qint64 maskAt = pixelsAt + xorStride * height;
    // Only the XOR pixels have to be present; the mask is checked on its own below.
    if (maskAt > static_cast<qint64>(dib.size())) return {};

    QImage image;
    if (bits == 32) {
        image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        if (image.isNull()) return {};
        // Rows are stored bottom-up. The DIB's B, G, R, A bytes match Format_ARGB32's memory order
        // on a little-endian machine.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(static_cast<int>(height - 1 - y)),
                        dib.data() + pixelsAt + xorStride * y, static_cast<size_t>(width * 4));
    } else {
        // The XOR half as a BMP file of its own, which Qt's reader decodes.
        std::string file(kFileHeaderSize, '\0');
        file[0] = 'B';
        file[1] = 'M';
        file.append(dib.substr(0, static_cast<size_t>(maskAt)));
        PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
        // Pixels start after the 14-byte file header, the DIB header and the palette.
        PutLe32(file, 10, static_cast<std::uint32_t>(kFileHeaderSize + pixelsAt));
        // The halved height replaces the doubled one, so the reader does not take the mask rows
        // for pixels.
        PutLe32(file, kFileHeaderSize + 8, static_cast<std::uint32_t>(height));
        PutLe32(file, kFileHeaderSize + 20, 0); // image size: recomputed by the reader
        // Converted to ARGB32 so the mask loop below treats every depth alike; a size other than
        // the header's is refused.
        image = DecodeWithQt(file, "bmp").convertToFormat(QImage::Format_ARGB32);
        if (image.isNull() || image.width() != width || image.height() != height) return {};
    }
    // A 32-bit picture whose alpha is all zero counts as having none and takes the mask instead.
    bool anyAlpha = false;
    if (bits == 32)
        for (int y = 0; y < image.height() && !anyAlpha; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]) != 0) {
                    anyAlpha = true;
                    break;
                }
        }
    // A 32-bit picture with its own alpha ignores the mask; the others take
    // it (a mask cut off leaves them opaque).
    const bool haveMask = maskAt + andStride * height <= static_cast<qint64>(dib.size());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* mask = reinterpret_cast<const unsigned char*>(dib.data()) + maskAt +
                           andStride * (height - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            if (anyAlpha) continue;
            // Mask bits run from the high bit down, and 1 means see-through. For x = 10 that is
            // byte 1, bit 5.
            const bool clear = haveMask && (mask[x / 8] >> (7 - x % 8) & 1);
            // Depths below 32 come back from the BMP reader opaque, and a 32-bit picture without
            // alpha is forced opaque here.
            row[x] = clear ? 0u : (row[x] | 0xFF000000u);
        }
    }
    return image;
}

// Read-only libtiff access to bytes in memory.
struct MemoryTiff {
    // Not owned: the bytes must outlive the OpenTiff that reads them.
    std::string_view bytes;
    toff_t position = 0;

    static tsize_t Read(thandle_t h, tdata_t buffer, tsize_t size) {
        auto* self = static_cast<MemoryTiff*>(h);
        // A read at or past the end returns 0 bytes, so a seek beyond the data makes every later
        // read come back empty.
        if (self->position >= self->bytes.size() || size <= 0) return 0;
        const size_t n = std::min<size_t>(static_cast<size_t>(size),
                                          self->bytes.size() - static_cast<size_t>(self->position));
        std::memcpy(buffer, self->bytes.data() + self->position, n);
        self->position += n;
        return static_cast<tsize_t>(n);
    }
    static tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
    // Any whence other than SEEK_CUR or SEEK_END counts from the start, and the position is not
    // clamped.
    static toff_t Seek(thandle_t h, toff_t offset, int whence) {
        auto* self = static_cast<MemoryTiff*>(h);
        const toff_t base = whence == SEEK_CUR   ? self->position
                            : whence == SEEK_END ? self->bytes.size()
                                                 : 0;
        self->position = base + offset;
        return self->position;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<MemoryTiff*>(h)->bytes.size(); }
    // With 'm' in the open mode and Map declining, libtiff reads everything through Read.
    static int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
    static void Unmap(thandle_t, tdata_t, toff_t) {}
};

class OpenTiff {
public:
    explicit OpenTiff(MemoryTiff* memory) {
        // These handler settings are process-wide in libtiff and silence its messages for every
        // TIFF, not only this one.
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        tiff_ = TIFFClientOpen("memory", "rm", memory, &MemoryTiff::Read, &MemoryTiff::Write,
                               &MemoryTiff::Seek, &MemoryTiff::Close, &MemoryTiff::Size,
                               &MemoryTiff::Map, &MemoryTiff::Unmap);
    }
    ~OpenTiff() {
        if (tiff_) TIFFClose(tiff_);
    }
    OpenTiff(const OpenTiff&) = delete;
    OpenTiff& operator=(const OpenTiff&) = delete;
    TIFF* get() const { return tiff_; }

private:
    TIFF* tiff_ = nullptr;
};

// Grey samples of any size from 2 to 16 bits, packed from the high bit down.
QImage ReadGreyScanlines(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                         bool whiteIsZero) {
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Grayscale8);
    if (image.isNull()) return {};
    // libtiff states the byte length of one decoded row, which the unpacking loop below indexes
    // within.
    std::vector<unsigned char> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
    // top is the largest sample. With 4 bits it is 15, so sample 7 becomes (7 * 255 + 7) / 15 =
    // 119.
    const std::uint32_t top = (1u << bits) - 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return {};
        unsigned char* out = image.scanLine(static_cast<int>(y));
        std::uint64_t bit = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            for (int i = 0; i < bits; ++i, ++bit) {
                const size_t at = static_cast<size_t>(bit / 8);
                // Bits beyond the row buffer read as 0.
                const int b = at < line.size() ? (line[at] >> (7 - bit % 8)) & 1 : 0;
                value = value << 1 | static_cast<std::uint32_t>(b);
            }
            std::uint32_t grey = (value * 255 + top / 2) / top;
            out[x] = static_cast<unsigned char>(whiteIsZero ? 255 - grey : grey);
        }
    }
    return image;
}

} // namespace

std::string WidenBmpHeader(std::string_view bytes) {
    // Needs "BM" and enough bytes to read the DIB header size and its compression field.
    if (bytes.size() < kFileHeaderSize + 16 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    const std::uint32_t headerSize = Le32(bytes, kFileHeaderSize);
    // Sizes 16 and 64 are taken as OS/2 and 52 and 56 as V2 and V3; any other size, 40 included,
    // gives empty bytes.
    const bool os2 = headerSize == 16 || headerSize == 64;
    if (!os2 && headerSize != 52 && headerSize != 56) return {};
    if (bytes.size() < kFileHeaderSize + headerSize) return {};
    // A 16-byte header ends before the compression field, so it counts as uncompressed.
    const std::uint32_t compression = headerSize > 16 ? Le32(bytes, kFileHeaderSize + 16) : 0;
    // OS/2 numbers 3 and 4 mean Huffman and 24-bit RLE, which nobody reads.
    if (os2 && compression > 2) return {};
    std::string header(kV4HeaderSize, '\0');
    // The first 40 bytes have the same layout in all of them; V2 and V3 add
    // the masks at the offsets V4 has them.
    const size_t kept = os2 ? std::min<std::uint32_t>(headerSize, 40) : headerSize;
    std::memcpy(header.data(), bytes.data() + kFileHeaderSize, kept);
    PutLe32(header, 0, kV4HeaderSize);
    // Colour-space type at offset 56 of the V4 header; the endpoints and gammas stay zero.
    PutLe32(header, 56, 0x73524742); // 'sRGB'
    std::string result(bytes.substr(0, kFileHeaderSize));
    result += header;
    result.append(bytes.substr(kFileHeaderSize + headerSize));
    // The pixel offset moves by as much as the header grew: a 56-byte header grows by 52.
    const std::uint32_t growth = kV4HeaderSize - headerSize;
    PutLe32(result, 2, static_cast<std::uint32_t>(result.size()));
    PutLe32(result, 10, Le32(bytes, 10) + growth);
    return result;
}

QImage DecodeIcon(std::string_view bytes, qint64 limitBytes) {
    // Reserved word 0, type 1 (icon) or 2 (cursor), then 16-byte entries, all of which must fit in
    // the bytes.
    if (bytes.size() < 6 || Le16(bytes, 0) != 0) return {};
    const unsigned type = Le16(bytes, 2);
    const unsigned count = Le16(bytes, 4);
    if ((type != 1 && type != 2) || count == 0 ||
        6 + 16 * static_cast<size_t>(count) > bytes.size())
        return {};
    QImage best;
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        const size_t offset = Le32(bytes, entry + 12);
        if (offset >= bytes.size()) continue;
        // The stored length is often wrong; the picture's own header says
        // how much it needs.
        std::string_view data = bytes.substr(offset);
        const size_t stated = Le32(bytes, entry + 8);
        // A stated length is used only when it is at least a bitmap header and shorter than the
        // rest of the file.
        if (stated >= 40 && stated < data.size()) data = data.substr(0, stated);
        QImage picture = data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)
                             ? DecodeWithQt(data, "png")
                             : DecodeIconBitmap(data, limitBytes);
        // When the trimmed data fails, the entry is tried again with everything after its offset.
        if (picture.isNull() && data.size() != bytes.size() - offset)
            picture = DecodeIconBitmap(bytes.substr(offset), limitBytes);
        if (picture.isNull()) continue;
        // Largest pixel area wins; on a tie the earlier entry stays.
        if (best.isNull() || static_cast<qint64>(picture.width()) * picture.height() >
                                 static_cast<qint64>(best.width()) * best.height())
            best = picture;
    }
    return best;
}

QImage DecodeTiffWithLibtiff(std::string_view bytes, qint64 limitBytes) {
    MemoryTiff memory{bytes};
    OpenTiff open(&memory);
    TIFF* tiff = open.get();
    if (!tiff) return {};
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Missing size tags leave 0, which Fits refuses.
    if (!Fits(width, height, limitBytes)) return {};
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    char message[1024] = {};
    if (TIFFRGBAImageOK(tiff, message)) {
        QImage image(static_cast<int>(width), static_cast<int>(height),
                     QImage::Format_RGBA8888_Premultiplied);
        if (image.isNull()) return {};
        // libtiff's ABGR words are R, G, B, A in memory on a little-endian
        // machine, and it delivers them with the origin at the top left.
        if (image.bytesPerLine() != static_cast<qsizetype>(width) * 4) return {};
        // The final 0 lets libtiff carry on past errors instead of stopping at the first.
        if (!TIFFReadRGBAImageOriented(tiff, width, height,
                                       reinterpret_cast<std::uint32_t*>(image.bits()),
                                       ORIENTATION_TOPLEFT, 0))
            return {};
        return image;
    }
    const bool grey =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Grey depths the RGBA reader refuses are read here, strip by strip only; tiled files give a
    // null image.
    if (grey && samples == 1 && bits >= 2 && bits <= 16 && !TIFFIsTiled(tiff))
        return ReadGreyScanlines(tiff, width, height, bits, photometric == PHOTOMETRIC_MINISWHITE);
    return {};
}

} // namespace tuji
