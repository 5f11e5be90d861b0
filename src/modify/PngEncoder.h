#pragma once

#include <QImage>
#include <string>

namespace tuji {

// A lossless 8-bit PNG of the picture: RGB, or RGBA when it has an alpha
// channel, with its resolution, RGB colour profile and texts. Every row gets
// the filter libpng's adaptive choice would give it (least sum of absolute
// differences) and the whole is deflated at level 6 by libdeflate, which
// needs about half of zlib's time for files of the same size. Empty bytes
// when the picture is null or encoding fails.
std::string EncodePng(const QImage& image);

} // namespace tuji
