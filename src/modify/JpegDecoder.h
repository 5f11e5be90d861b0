#pragma once

// JPEG decoding straight through libjpeg, because the page needs what a
// generic image reader hides: a reduced-size decode whose memory is judged by
// the reduced size, the difference between a file that only lacks its end
// marker (decoded, as other tools do) and one cut short inside its data
// (refused), CMYK pixels turned into RGB without their CMYK profile, and the
// EXIF orientation applied so the picture stands as the user sees it.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tuji {

struct JpegHeader {
    QSize stored;        // width x height as coded in the file
    int orientation = 1; // EXIF orientation 1 to 8 (1 when absent or nonsense)
    bool valid = false;
};

// The header alone; invalid when the bytes are no JPEG libjpeg can start on.
JpegHeader ReadJpegHeader(std::string_view bytes);

// `size` turned as the orientation turns the picture (5 to 8 swap the sides).
QSize OrientedSize(QSize size, int orientation);
// The picture turned and mirrored so that it stands upright.
QImage ApplyOrientation(const QImage& image, int orientation);

// The upright picture (Format_RGB32, with the file's RGB profile and
// resolution when it has them). With a valid `atLeast` (upright sides) libjpeg
// decodes at 1/2, 1/4 or 1/8 of the size while both sides stay at least that
// large. Null when the data is cut short or corrupt, or when the decoded
// picture would need more than `limitBytes` (0: no limit).
QImage DecodeJpeg(std::string_view bytes, QSize atLeast, qint64 limitBytes);

// A picture as 4:2:0 luma and chroma planes in the video range of BT.601
// (luma 16 to 235, chroma 16 to 240), the form a WebP encoder works in.
struct Yuv420Planes {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, u, v; // rows of width and (width + 1) / 2 bytes
};

// The planes of a baseline or progressive YCbCr JPEG coded with 4:2:0
// subsampling and no orientation to apply, read without converting to RGB
// and back (what a JPEG -> WebP conversion needs). False for any other JPEG
// (the caller then goes through RGB), or one that DecodeJpeg would refuse.
bool DecodeJpegYuv420(std::string_view bytes, qint64 limitBytes, Yuv420Planes* planes);

} // namespace tuji
