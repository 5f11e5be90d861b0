#pragma once

// Decoders for files Qt's readers turn away although they are sound enough
// for other tools: BMPs with the rarer header sizes (OS/2 2.x, BITMAPV2/V3
// with masks in the header), icons and cursors whose directory does not match
// their pictures, and TIFFs whose samples are not 1, 2, 4, 8 or 16 bits.
// Each returns a null image for anything it does not recognise.

#include <QImage>
#include <string>
#include <string_view>

namespace tuji {

// A BMP whose info header has 16, 52, 56 or 64 bytes, rewritten with the
// BITMAPV4 header Qt reads (same pixels, same masks); empty when the bytes
// need no rewriting or cannot get it.
std::string WidenBmpHeader(std::string_view bytes);

// The largest picture of an icon or cursor file, judged by the pictures
// themselves, with the AND mask applied.
QImage DecodeIcon(std::string_view bytes, qint64 limitBytes);

// The first picture of a TIFF through libtiff: its RGBA reader, or for grey
// pictures with other sample sizes (12 bits) a scaled-down reading of the
// samples.
QImage DecodeTiffWithLibtiff(std::string_view bytes, qint64 limitBytes);

} // namespace tuji
