/*
 * Encodes a QImage in memory as an 8-bit RGB or RGBA PNG. EncodePng converts the pixels to packed
 * bytes. FilterRow then tries all five PNG filters on each row and keeps the one Cost rates
 * cheapest. One libdeflate Compressor deflates all filtered rows into a single zlib stream and
 * also packs any ICC profile. PutChunk frames each part as length, type, data and CRC, in the
 * order IHDR, iCCP, pHYs, text chunks, IDAT, IEND.
 */
#include "modify/PngEncoder.h"

#include <QColorSpace>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <libdeflate.h>
#include <vector>

namespace tuji {
namespace {

constexpr int kDeflateLevel = 6; // zlib's default, and the peers' in the benchmark

class Compressor {
public:
    // A failed allocation leaves a null handle, and Zlib then returns empty bytes, so EncodePng
    // gives up.
    Compressor() : handle_(libdeflate_alloc_compressor(kDeflateLevel)) {}
    ~Compressor() { libdeflate_free_compressor(handle_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The bytes as a zlib stream; empty on failure.
    std::string Zlib(const void* data, size_t size) const {
        if (!handle_) return {};
        // The string is sized to libdeflate's worst-case bound, so one compress call has room. The
        // call returns 0 when it fails, and the resize then leaves the string empty.
        std::string out(libdeflate_zlib_compress_bound(handle_, size), '\0');
        const size_t written =
            libdeflate_zlib_compress(handle_, data, size, out.data(), out.size());
        out.resize(written);
        return out;
    }

private:
    libdeflate_compressor* handle_;
};

// Most significant byte first, as PNG stores every multi-byte number: 0x01020304 becomes 01 02 03
// 04.
void PutBigEndian32(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// The CRC-32 covers the type and the data only. `start` marks where the type begins, so the length
// field stays outside it.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutBigEndian32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Picks whichever of left (a), above (b) and upper-left (c) is nearest to a + b - c, with ties
// going to a, then b. For a=10, b=20, c=15, p is 15, and c wins at distance 0.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The cost libpng's heuristic gives a filtered row: bytes read as signed.
unsigned long Cost(const unsigned char* row, size_t length) {
    unsigned long sum = 0;
    // Bytes 0 to 127 count as themselves and 128 to 255 as their distance below 256. A byte of 250
    // costs 6, so small differences of either sign score low.
    for (size_t i = 0; i < length; ++i)
        sum += row[i] < 128 ? row[i] : 256 - row[i];
    return sum;
}

// Writes the five filterings of `row` (previous row `up`, zeros for the
// first) and keeps the cheapest, type byte first, in `out`.
void FilterRow(const unsigned char* row, const unsigned char* up, size_t length, size_t bpp,
               std::vector<unsigned char> (&trial)[5], unsigned char* out) {
    unsigned char* none = trial[0].data();
    unsigned char* sub = trial[1].data();
    unsigned char* above = trial[2].data();
    unsigned char* average = trial[3].data();
    unsigned char* paeth = trial[4].data();
    // The first pixel has no left or upper-left neighbour, so both count as 0. Sub then equals
    // None, Paeth equals Up, and Average subtracts only half of up. The length test covers an
    // empty row.
    for (size_t i = 0; i < bpp && i < length; ++i) {
        none[i] = row[i];
        sub[i] = row[i];
        above[i] = static_cast<unsigned char>(row[i] - up[i]);
        average[i] = static_cast<unsigned char>(row[i] - up[i] / 2);
        paeth[i] = static_cast<unsigned char>(row[i] - up[i]);
    }
    for (size_t i = bpp; i < length; ++i) {
        // a, b and c are the same channel one pixel to the left, above, and above-left. The
        // differences wrap modulo 256.
        const int a = row[i - bpp], b = up[i], c = up[i - bpp];
        none[i] = row[i];
        sub[i] = static_cast<unsigned char>(row[i] - a);
        above[i] = static_cast<unsigned char>(row[i] - b);
        average[i] = static_cast<unsigned char>(row[i] - (a + b) / 2);
        paeth[i] = static_cast<unsigned char>(row[i] - Paeth(a, b, c));
    }
    // A later filter replaces None only when it is strictly cheaper, so ties keep the lower type
    // number.
    int best = 0;
    unsigned long bestCost = Cost(none, length);
    for (int type = 1; type < 5; ++type) {
        const unsigned long cost = Cost(trial[type].data(), length);
        if (cost < bestCost) {
            bestCost = cost;
            best = type;
        }
    }
    // Each output row is length + 1 bytes: the type byte, then the winning trial's bytes.
    out[0] = static_cast<unsigned char>(best);
    std::copy(trial[best].begin(), trial[best].begin() + static_cast<std::ptrdiff_t>(length),
              out + 1);
}

std::string Latin1OrEmpty(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return {};
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::string EncodePng(const QImage& image) {
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    // The conversion fixes 8-bit R, G, B(, A) byte order, the layout IHDR declares. An image with
    // an alpha channel keeps it even when every pixel is opaque.
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (pixels.isNull()) return {};
    const int bpp = alpha ? 4 : 3;
    // Row bytes without the type byte: a 100-pixel RGB row is 300 bytes, stored as 301 in
    // `filtered`.
    const size_t length = static_cast<size_t>(pixels.width()) * bpp;
    const size_t height = static_cast<size_t>(pixels.height());

    std::vector<unsigned char> filtered((length + 1) * height);
    std::vector<unsigned char> trial[5];
    for (auto& t : trial)
        t.resize(length);
    // The row above the first reads as all zeros.
    const std::vector<unsigned char> zeros(length, 0);
    for (size_t y = 0; y < height; ++y)
        FilterRow(pixels.constScanLine(static_cast<int>(y)),
                  y ? pixels.constScanLine(static_cast<int>(y - 1)) : zeros.data(), length,
                  static_cast<size_t>(bpp), trial, filtered.data() + y * (length + 1));

    const Compressor compressor;
    const std::string data = compressor.Zlib(filtered.data(), filtered.size());
    if (data.empty()) return {};

    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    PutBigEndian32(header, static_cast<std::uint32_t>(pixels.width()));
    PutBigEndian32(header, static_cast<std::uint32_t>(pixels.height()));
    header += '\x08';                  // bits per sample
    header += alpha ? '\x06' : '\x02'; // RGBA or RGB
    header += std::string(3, '\0');    // deflate, adaptive filtering, no interlace
    PutChunk(out, "IHDR", header);
    // The profile is stored after a fixed 11-character name, its zero terminator and compression
    // method 0. A profile that fails to compress is left out.
    if (image.colorSpace().isValid()) {
        const QByteArray profile = image.colorSpace().iccProfile();
        if (!profile.isEmpty()) {
            const std::string packed = compressor.Zlib(profile.constData(), profile.size());
            if (!packed.empty()) PutChunk(out, "iCCP", std::string("ICC profile\0\0", 13) + packed);
        }
    }
    // Written only when both axes are positive. QImage keeps dots per metre, which is pHYs unit 1.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        std::string physical;
        PutBigEndian32(physical, static_cast<std::uint32_t>(image.dotsPerMeterX()));
        PutBigEndian32(physical, static_cast<std::uint32_t>(image.dotsPerMeterY()));
        physical += '\x01'; // per metre
        PutChunk(out, "pHYs", physical);
    }
    // Keys must be 1 to 79 Latin-1 bytes. A value that is Latin-1 or empty goes into tEXt; any
    // other value goes into iTXt as UTF-8. For iTXt, the five zero bytes after the keyword are its
    // terminator, the compression flag, the compression method, an empty language tag and an empty
    // translated keyword.
    for (const QString& key : image.textKeys()) {
        const std::string name = Latin1OrEmpty(key);
        if (name.empty() || name.size() > 79) continue;
        const QString value = image.text(key);
        const std::string latin = Latin1OrEmpty(value);
        if (!latin.empty() || value.isEmpty()) {
            PutChunk(out, "tEXt", name + '\0' + latin);
        } else {
            const QByteArray utf8 = value.toUtf8();
            PutChunk(out, "iTXt",
                     name + std::string("\0\0\0\0\0", 5) +
                         std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
        }
    }
    PutChunk(out, "IDAT", data);
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace tuji
