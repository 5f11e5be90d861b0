#pragma once

// Decoding and encoding of image files. Decoders are chosen by the bytes, never
// by the file name, so a BMP named ".tmp" or a PNG named ".jpg" still loads.
// Decoded pictures stand upright (EXIF and TIFF orientation applied), keep
// their alpha, and carry a colour profile only when it describes RGB pixels.
// The encoders are the output formats of the page: BMP, JPEG and WebP at a
// quality (75 unless told), TIFF with lossless LZW, GIF from a palette fitted
// to the picture, PNG lossless. PNG, WebP, TIFF and GIF keep see-through
// pixels (GIF as one see-through entry); JPEG and BMP get them over white.
// None of them writes an orientation tag other than "upright".
//
// Failures are quiet: an image that cannot be decoded or encoded gives an
// empty result and leaves no file behind.

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

namespace tuji {

// Output format numbers shared with the page.
enum ImageFormatNumber {
    kFormatBmp = 1,
    kFormatJpeg = 2,
    kFormatGif = 3,
    kFormatTiff = 4,
    kFormatPng = 5,
    kFormatWebp = 6
};

constexpr int kDefaultQuality = 75;

// "image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png",
// "image/webp"; empty outside 1 to 6.
std::string FormatMime(int format);
// The identifier naming the format's encoder, e.g. "{557CF401-...}" for JPEG.
std::string FormatEncoderId(int format);

// The page starts the codecs when it is created and stops them when it
// closes. Every routine below also works outside that time; starting only
// builds the encoder list once.
void StartImageCodecs();
void StopImageCodecs();
bool ImageCodecsStarted();

// 1-based position of the encoder whose MIME type equals `mime` exactly (no
// case folding), with its identifier in *encoderId; -1 when none matches.
int FindEncoderByMime(std::string_view mime, std::string* encoderId = nullptr);

// The first picture of the bytes, or a null image for anything that is not a
// decodable image, is truncated, or would not fit the allocation limit. A
// JPEG that lacks only its end marker decodes.
QImage DecodeImage(std::string_view bytes);
// Like DecodeImage, but the result is exactly `size` (upright sides); a JPEG
// decodes at a reduced scale first, and only that reduced picture has to fit
// the allocation limit.
QImage DecodeImageScaled(std::string_view bytes, QSize size);
// Width and height from the image's header without decoding it; invalid when
// the bytes are no image. For a JPEG, the upright size.
QSize PeekImageSize(std::string_view bytes);

// The frames of an animation as shown, each whole (composed over the ones
// before it), with their delays in milliseconds and QImageReader's loop
// count (-1 forever, 0 once, n more times).
struct ImageFrames {
    std::vector<QImage> frames;
    std::vector<int> delays;
    int loopCount = 0;
};
// Every frame of an animated GIF; any other picture as its one frame. Empty
// when the bytes do not decode or all frames together would not fit the
// allocation limit.
ImageFrames DecodeFrames(std::string_view bytes);
// True for a GIF with more than one frame.
bool IsAnimatedGif(std::string_view bytes);
// True when the bytes start like a JPEG file.
bool LooksLikeJpeg(std::string_view bytes);

// The picture as a file of the format, or empty bytes. `quality` (1 to 100)
// counts for JPEG and WebP.
std::string EncodeImage(const QImage& image, int format, int quality = kDefaultQuality);
// A file re-encoded in the format without a change to its picture. A 4:2:0
// JPEG becomes a WebP without leaving its luma and chroma planes; everything
// else goes through EncodeImage (or EncodeFrames for an animated GIF that
// stays GIF).
std::string ConvertedImage(std::string_view bytes, int format, int quality = kDefaultQuality);
// The frames as a file of the format: GIF keeps them all with their delays
// and looping, the other formats take the first.
std::string EncodeFrames(const ImageFrames& frames, int format, int quality = kDefaultQuality);
// Encodes and moves the file into place under `path` (replacing what was
// there) only when encoding succeeded; a failure leaves `path` untouched.
bool SaveImageFile(const QImage& image, int format, std::string_view path,
                   int quality = kDefaultQuality);

// Re-encodes an image. With inputPathGiven the image is read from inputPath
// and inputBytes is ignored; otherwise inputBytes is decoded. With
// outputPathGiven the result goes to outputPath and empty bytes come back;
// otherwise the result is returned. Failure: empty bytes, no file.
std::string ConvertImageFile(std::string_view inputBytes, int format, std::string_view inputPath,
                             bool inputPathGiven, std::string_view outputPath,
                             bool outputPathGiven);

// Re-encodes bytes in memory. True when a result was produced: it is then in
// *result, and also written to outputPath when that is not blank. On failure
// *result is left as it was.
bool ConvertImageBytes(std::string_view inputBytes, int format, std::string_view outputPath,
                       std::string* result);

// A copy without alpha: every pixel keeps its colour and becomes opaque.
QImage OpaqueImage(const QImage& image);
// A copy without alpha as it looks over white (what JPEG and BMP output get).
QImage FlattenOnWhite(const QImage& image);

} // namespace tuji
