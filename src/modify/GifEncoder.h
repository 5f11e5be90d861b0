#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace tuji {

// A single-frame GIF of the picture with a palette of up to 256 colours fitted
// to it (and a transparent entry when the picture has see-through pixels).
// Empty bytes when the picture is null or encoding fails.
std::string EncodeGif(const QImage& image);

// An animated GIF of whole frames of one size, each with its own palette,
// shown for delays[i] milliseconds (kept to the format's hundredths), looping
// as QImageReader::loopCount says: -1 forever, 0 once, n more times.
std::string EncodeGifAnimation(const std::vector<QImage>& frames, const std::vector<int>& delays,
                               int loopCount);

} // namespace tuji
