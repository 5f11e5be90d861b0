#pragma once

#include "modify/JpegDecoder.h"

#include <QImage>
#include <string>

namespace tuji {

// A lossy WebP of the picture at quality 1 to 100 (libwebp's default effort),
// with an alpha plane when the picture has see-through pixels. Empty bytes
// when the picture is null or encoding fails.
std::string EncodeWebp(const QImage& image, int quality);

// The same from planes already in the encoder's colour form (no alpha).
std::string EncodeWebpYuv420(const Yuv420Planes& planes, int quality);

} // namespace tuji
