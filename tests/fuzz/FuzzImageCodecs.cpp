// Image decoding, chosen by the bytes alone: the size peek, the whole and
// the scaled decode, the frames of an animation, and the program's own
// readers of headers Qt turns away (BMP headers, icons, JPEG headers). A
// small decoded picture also goes through the encoders, as the modification
// page would convert it.
//
// Input: flags, image bytes. Flag bits 0-2 pick the output format (1-6, 0
// and 7 encode nothing); bits 3-7 the scaled size.

#include "FuzzInput.h"
#include "FuzzQt.h"
#include "modify/ImageCodecs.h"
#include "modify/JpegDecoder.h"
#include "modify/LenientDecoders.h"

#include <QImage>
#include <QImageReader>

using namespace tuji;
using namespace tuji::fuzz;

namespace {

// Pictures larger than this are refused before decoding; keeps one run
// within the fuzzer's memory limit.
constexpr int kLimitMb = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureQtApplication();
    static const bool limited = (QImageReader::setAllocationLimit(kLimitMb), true);
    (void)limited;

    const FuzzInput in = SplitInput(data, size, 1);
    const std::string_view bytes = in.Field(0);

    PeekImageSize(bytes);
    LooksLikeJpeg(bytes);
    IsAnimatedGif(bytes);
    ReadJpegHeader(bytes);
    WidenBmpHeader(bytes);
    DecodeIcon(bytes, qint64(kLimitMb) << 20);
    const QImage image = DecodeImage(bytes);

    const int side = 1 + (in.flags >> 3);
    const QImage scaled = DecodeImageScaled(bytes, QSize(side, side * 2));
    TUJI_FUZZ_CHECK(scaled.isNull() || scaled.size() == QSize(side, side * 2));

    const ImageFrames frames = DecodeFrames(bytes);
    TUJI_FUZZ_CHECK(frames.delays.size() == frames.frames.size());

    const int format = in.flags & 7;
    if (!image.isNull() && format >= kFormatBmp && format <= kFormatWebp &&
        qint64(image.width()) * image.height() <= 256 * 256) {
        const std::string encoded = EncodeImage(image, format);
        TUJI_FUZZ_CHECK(!encoded.empty());
        TUJI_FUZZ_CHECK(!DecodeImage(encoded).isNull());
        EncodeImage(OpaqueImage(image), format);
        ConvertedImage(bytes, format);
    }
    return 0;
}
