#pragma once

#include <QImage>
#include <string>

namespace tuji {

// A lossy WebP of the picture at quality 1 to 100 (libwebp's default effort),
// with an alpha plane when the picture has see-through pixels. Empty bytes
// when the picture is null or encoding fails.
std::string EncodeWebp(const QImage& image, int quality);

} // namespace tuji
