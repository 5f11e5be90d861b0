/*
 * Reads image bytes into QImages and writes QImages back as BMP, JPEG, GIF, TIFF, PNG or WebP.
 * Decoding tries a dedicated JPEG decoder first, then Qt's readers over possibly widened BMP
 * bytes, then lenient icon and TIFF decoders, and normalises the result to 32-bit pixels with an
 * RGB profile or none. Encoding looks the format up in kFormats and in the installed-encoder list.
 * It hands GIF, TIFF, PNG and WebP to their own encoders, and JPEG and BMP to Qt's writers after
 * flattening alpha onto white. Headers announcing more pixels than Qt's allocation limit allows
 * are refused before decoding.
 */
#include "modify/ImageCodecs.h"

#include "fs/AtomicWrite.h"
#include "fs/Files.h"
#include "modify/GifEncoder.h"
#include "modify/JpegDecoder.h"
#include "modify/LenientDecoders.h"
#include "modify/PngEncoder.h"
#include "modify/TiffEncoder.h"
#include "modify/WebpEncoder.h"
#include "text/TextOps.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <vector>

namespace tuji {
namespace {

// One row per output format: its number, MIME type, encoder identifier string and, where Qt writes
// it, Qt's format name.
struct FormatInfo {
    int number;
    const char* mime;
    const char* encoderId;
    const char* qtFormat; // Qt's writer for it; the others have our own encoders
};

constexpr FormatInfo kFormats[] = {
    {kFormatBmp, "image/bmp", "{557CF400-1A04-11D3-9A73-0000F81EF32E}", "bmp"},
    {kFormatJpeg, "image/jpeg", "{557CF401-1A04-11D3-9A73-0000F81EF32E}", "jpeg"},
    {kFormatGif, "image/gif", "{557CF402-1A04-11D3-9A73-0000F81EF32E}", nullptr},
    {kFormatTiff, "image/tiff", "{557CF405-1A04-11D3-9A73-0000F81EF32E}", nullptr},
    {kFormatPng, "image/png", "{557CF406-1A04-11D3-9A73-0000F81EF32E}", nullptr},
    {kFormatWebp, "image/webp", "{557CF408-1A04-11D3-9A73-0000F81EF32E}", nullptr},
};

// Null for a number not in the table, which the public lookups turn into empty strings.
const FormatInfo* InfoOf(int format) {
    for (const FormatInfo& info : kFormats)
        if (info.number == format) return &info;
    return nullptr;
}

// The installed encoders in table order; built once, by the page's start-up
// or by the first lookup.
struct EncoderList {
    bool built = false;
    std::vector<const FormatInfo*> entries;
};
EncoderList& Encoders() {
    static EncoderList list;
    return list;
}
bool g_codecsStarted = false;

// Formats with their own encoder are always listed; Qt-written ones are listed only when Qt's
// installed writers include them. The list is built on the first call and never rebuilt.
const std::vector<const FormatInfo*>& InstalledEncoders() {
    EncoderList& list = Encoders();
    if (!list.built) {
        const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
        for (const FormatInfo& info : kFormats)
            if (!info.qtFormat || writable.contains(QByteArray(info.qtFormat)))
                list.entries.push_back(&info);
        list.built = true;
    }
    return list.entries;
}

// Reads from the bytes in place; the format comes from the content alone.
class ByteImageReader {
public:
    // fromRawData does not copy, so the bytes must outlive the reader. The members are declared
    // data, buffer, reader, so each one outlives whatever points at it.
    explicit ByteImageReader(std::string_view bytes)
        : data_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))),
          buffer_(&data_) {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        // The reader picks a plugin by probing the content rather than trusting a format hint.
        reader_.setDecideFormatFromContent(true);
    }
    QImageReader& reader() { return reader_; }

private:
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
};

qint64 AllocationLimitBytes() {
    // Qt gives the limit in megabytes: 256 becomes 268,435,456 bytes, and 0 disables the limit.
    return static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024;
}

// A header that announces more pixels than the allocation limit allows is
// turned away before any decoding (decompression bombs).
bool FitsAllocationLimit(QSize size, int frames = 1) {
    if (!size.isValid()) return true; // unknown until decoded; Qt's own limit still holds
    const qint64 limitBytes = AllocationLimitBytes();
    // Four bytes per pixel, for every frame: a 10000 by 10000 header needs 400,000,000 bytes,
    // which is over a limit of 256 megabytes, so it is refused.
    const qint64 bytes = static_cast<qint64>(size.width()) * size.height() * 4 * frames;
    return limitBytes <= 0 || bytes <= limitBytes;
}

bool LooksLikeIcon(std::string_view bytes) {
    // The icon directory header: two zero bytes, a type of 1 or 2, then a zero high byte.
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0;
}
bool LooksLikeTiff(std::string_view bytes) {
    // rfind at position 0 is a starts-with test; the big-endian form needs an explicit length
    // because of its zero byte.
    return bytes.rfind("II*", 0) == 0 || bytes.rfind(std::string_view("MM\0*", 4), 0) == 0;
}
bool LooksLikeGif(std::string_view bytes) {
    return bytes.rfind("GIF8", 0) == 0;
}

// Pixels in a form the drawing and the encoders take as they are, and no
// profile that does not describe RGB pixels (a CMYK or grey profile on RGB
// pixels would be misapplied by every colour-managed viewer).
QImage Normalised(QImage image) {
    if (image.isNull()) return image;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The profile is dropped before the CMYK conversion, so the conversion is a plain one and the
    // result carries no CMYK profile.
    if (image.format() == QImage::Format_CMYK8888) {
        image.setColorSpace(QColorSpace());
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.colorSpace().isValid() &&
        image.colorSpace().colorModel() != QColorSpace::ColorModel::Rgb)
        image.setColorSpace(QColorSpace());
#endif
    // The three 32-bit formats pass unchanged; any other format becomes ARGB32 when it has alpha,
    // else RGB32.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

// What Qt's readers turn away but the files hold: the rarer BMP headers,
// icons whose directory lies, grey TIFFs of 12 bits.
QImage DecodeLeniently(std::string_view bytes) {
    // Tried only after Qt's reader fails; bytes not shaped like an icon or a TIFF stay null.
    if (LooksLikeIcon(bytes)) return DecodeIcon(bytes, AllocationLimitBytes());
    if (LooksLikeTiff(bytes)) return DecodeTiffWithLibtiff(bytes, AllocationLimitBytes());
    return {};
}

QImage Decode(std::string_view bytes, QSize atLeast) {
    if (bytes.empty()) return {};
    // JPEG goes to its own decoder, with the size hint and the allocation limit, and never reaches
    // Qt's reader.
    if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes, atLeast, AllocationLimitBytes());
    // An empty result means the bytes need no widening. Otherwise the view points at the rewritten
    // copy, which lives until the end of this function.
    const std::string widened = WidenBmpHeader(bytes);
    if (!widened.empty()) bytes = widened;
    ByteImageReader source(bytes);
    QImageReader& reader = source.reader();
    reader.setAutoTransform(true);
    QImage image;
    // A header over the limit returns null at once, with no lenient retry; a header Qt cannot read
    // falls through to the lenient decoders.
    if (reader.canRead() && !FitsAllocationLimit(reader.size())) return {};
    if (!reader.canRead() || !reader.read(&image) || image.isNull()) image = DecodeLeniently(bytes);
    return Normalised(std::move(image));
}

QByteArray EncodeWithQt(const QImage& image, const char* qtFormat, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat);
    // A negative quality leaves the writer's own default.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return out;
}

int ClampedQuality(int quality) {
    // Example: 0 becomes 1, and 150 becomes 100.
    return quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

} // namespace

std::string FormatMime(int format) {
    const FormatInfo* info = InfoOf(format);
    return info ? info->mime : "";
}

std::string FormatEncoderId(int format) {
    const FormatInfo* info = InfoOf(format);
    return info ? info->encoderId : "";
}

void StartImageCodecs() {
    // Building the encoder list here moves its cost to start-up; a second call does nothing.
    if (g_codecsStarted) return;
    InstalledEncoders();
    g_codecsStarted = true;
}

void StopImageCodecs() {
    // Only the flag is cleared; the built encoder list stays.
    g_codecsStarted = false;
}

bool ImageCodecsStarted() {
    return g_codecsStarted;
}

int FindEncoderByMime(std::string_view mime, std::string* encoderId) {
    const std::vector<const FormatInfo*>& encoders = InstalledEncoders();
    for (size_t i = 0; i < encoders.size(); ++i) {
        if (mime == encoders[i]->mime) {
            if (encoderId) *encoderId = encoders[i]->encoderId;
            // The position is 1-based within the installed list, so it can shift with which Qt
            // writers exist; -1 means no entry matches.
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

QImage DecodeImage(std::string_view bytes) {
    return Decode(bytes, QSize());
}

QImage DecodeImageScaled(std::string_view bytes, QSize size) {
    if (!size.isValid() || size.isEmpty()) return {};
    QImage image = Decode(bytes, size);
    // Smooth scaling to the exact size, without keeping the aspect ratio, when the decoder
    // returned another size.
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QSize PeekImageSize(std::string_view bytes) {
    if (bytes.empty()) return {};
    // JPEG sizes come from the JPEG header parser and its orientation, not from Qt.
    if (LooksLikeJpeg(bytes)) {
        const JpegHeader header = ReadJpegHeader(bytes);
        return header.valid ? OrientedSize(header.stored, header.orientation) : QSize();
    }
    ByteImageReader source(bytes);
    if (!source.reader().canRead()) return {};
    // Qt reads only the header here; the size may be invalid when the format does not state it.
    return source.reader().size();
}

bool IsAnimatedGif(std::string_view bytes) {
    // The signature check avoids building a reader for bytes that are not GIF.
    if (!LooksLikeGif(bytes)) return false;
    ByteImageReader source(bytes);
    return source.reader().imageCount() > 1;
}

ImageFrames DecodeFrames(std::string_view bytes) {
    ImageFrames result;
    // Anything else becomes one frame, with delay 0 and the default loop count.
    if (!IsAnimatedGif(bytes)) {
        QImage single = DecodeImage(bytes);
        if (!single.isNull()) {
            result.frames.push_back(std::move(single));
            result.delays.push_back(0);
        }
        return result;
    }
    ByteImageReader source(bytes);
    QImageReader& reader = source.reader();
    const int count = reader.imageCount();
    // The first frame's size times the frame count is checked against the limit before any frame
    // is decoded.
    if (!FitsAllocationLimit(reader.size(), count)) return {};
    for (int i = 0; i < count; ++i) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull()) break;
        result.frames.push_back(Normalised(std::move(frame)));
        // Known once the frame is read: how long it stays.
        result.delays.push_back(reader.nextImageDelay());
    }
    // A GIF cut short inside its first frame is no picture; one cut later
    // keeps the frames it has, as a viewer shows them.
    if (result.frames.empty()) return {};
    result.loopCount = reader.loopCount();
    return result;
}

bool LooksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string EncodeImage(const QImage& image, int format, int quality) {
    const FormatInfo* info = InfoOf(format);
    if (!info || image.isNull()) return {};
    // Refuses formats missing from the installed list, so a Qt-written format without its plugin
    // gives empty bytes.
    if (FindEncoderByMime(info->mime) < 0) return {};
    if (format == kFormatGif) return EncodeGif(image);
    if (format == kFormatTiff) return EncodeTiff(image);
    if (format == kFormatWebp) return EncodeWebp(image, ClampedQuality(quality));
    if (format == kFormatPng) return EncodePng(image);
    QByteArray out;
    // JPEG and BMP are written without alpha, so see-through pixels are blended onto white first;
    // quality matters only for JPEG and WebP.
    if (format == kFormatJpeg)
        out = EncodeWithQt(FlattenOnWhite(image), info->qtFormat, ClampedQuality(quality));
    else if (format == kFormatBmp)
        out = EncodeWithQt(FlattenOnWhite(image), info->qtFormat, -1);
    else
        out = EncodeWithQt(image, info->qtFormat, -1);
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

std::string ConvertedImage(std::string_view bytes, int format, int quality) {
    // JPEG to WebP goes through 4:2:0 planes straight from the JPEG decoder, skipping RGB; if that
    // decode fails, the general path below runs.
    if (format == kFormatWebp && LooksLikeJpeg(bytes)) {
        Yuv420Planes planes;
        if (DecodeJpegYuv420(bytes, AllocationLimitBytes(), &planes))
            return EncodeWebpYuv420(planes, ClampedQuality(quality));
    }
    // An animated GIF kept as GIF keeps all its frames; converted to any other format, only its
    // first frame is used.
    if (format == kFormatGif && IsAnimatedGif(bytes))
        return EncodeFrames(DecodeFrames(bytes), format, quality);
    return EncodeImage(DecodeImage(bytes), format, quality);
}

std::string EncodeFrames(const ImageFrames& frames, int format, int quality) {
    if (frames.frames.empty()) return {};
    // Only GIF keeps several frames; any other format, or a single frame, encodes the first frame.
    if (format == kFormatGif && frames.frames.size() > 1)
        return EncodeGifAnimation(frames.frames, frames.delays, frames.loopCount);
    return EncodeImage(frames.frames.front(), format, quality);
}

bool SaveImageFile(const QImage& image, int format, std::string_view path, int quality) {
    const std::string bytes = EncodeImage(image, format, quality);
    if (bytes.empty()) return false;
    // The encoded bytes replace the file through an atomic write; the result is false when
    // encoding yields nothing or the write does not finish.
    return WriteFileAtomic(path, bytes, ReplaceMode::Replace) == AtomicWriteResult::Written;
}

std::string ConvertImageFile(std::string_view inputBytes, int format, std::string_view inputPath,
                             bool inputPathGiven, std::string_view outputPath,
                             bool outputPathGiven) {
    std::string fileBytes;
    // With inputPathGiven, the file's bytes are decoded and inputBytes is ignored; a failed read
    // returns empty.
    if (inputPathGiven && !ReadFileBytes(inputPath, fileBytes)) return {};
    const QImage image = DecodeImage(inputPathGiven ? std::string_view(fileBytes) : inputBytes);
    if (image.isNull()) return {};
    // With an output path, the result goes to the file, and the returned bytes are empty either
    // way.
    if (outputPathGiven) {
        SaveImageFile(image, format, outputPath);
        return {};
    }
    return EncodeImage(image, format);
}

bool ConvertImageBytes(std::string_view inputBytes, int format, std::string_view outputPath,
                       std::string* result) {
    const std::string out = EncodeImage(DecodeImage(inputBytes), format);
    if (out.empty()) return false;
    // A blank or all-space path writes no file, and only result is filled.
    const std::string target = TrimSpaces(outputPath);
    if (!target.empty() &&
        WriteFileAtomic(target, out, ReplaceMode::Replace) != AtomicWriteResult::Written)
        return false;
    // result changes only on success.
    if (result) *result = out;
    return true;
}

QImage OpaqueImage(const QImage& image) {
    if (image.isNull()) return {};
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_RGB32 ? image
                                                      : image.convertToFormat(QImage::Format_RGB32);
    // Alpha is set to full without blending, so see-through pixels show the colour stored under
    // them: the ARGB32 pixel 0x00FF0000 becomes opaque red. reinterpretAsFormat then relabels the
    // pixels as RGB32 without copying.
    QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return opaque;
}

QImage FlattenOnWhite(const QImage& image) {
    // Without alpha there is nothing to blend, so OpaqueImage only converts.
    if (image.isNull() || !image.hasAlphaChannel()) return OpaqueImage(image);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    // Resolution and colour profile are carried over; drawing over white turns half-alpha black
    // into mid grey.
    flat.setColorSpace(image.colorSpace());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Ending the painter finishes the drawing before flat is returned.
    painter.end();
    return flat;
}

} // namespace tuji
