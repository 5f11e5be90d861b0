// Image decoding, chosen by the bytes alone, with the size peek and the
// scaled decode; a small decoded picture also goes through the program's
// own encoders (GIF, TIFF) and the others, as the modification page would.
//
// Input: flags, image bytes. Flag bits 0-2 pick the output format (1-5, 0
// encodes nothing); bits 3-7 the scaled size.

#include "FuzzInput.h"
#include "FuzzQt.h"
#include "modify/ImageCodecs.h"

#include <QImage>
#include <QImageReader>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureQtApplication();
    // Pictures larger than this are refused before decoding; keeps one run
    // within the fuzzer's memory limit.
    static const bool limited = (QImageReader::setAllocationLimit(64), true);
    (void)limited;

    const FuzzInput in = SplitInput(data, size, 1);
    const std::string_view bytes = in.Field(0);

    const QSize peeked = PeekImageSize(bytes);
    LooksLikeJpeg(bytes);
    const QImage image = DecodeImage(bytes);

    const int side = 1 + (in.flags >> 3);
    const QImage scaled = DecodeImageScaled(bytes, QSize(side, side * 2));
    TUJI_FUZZ_CHECK(scaled.isNull() || scaled.size() == QSize(side, side * 2));
    (void)peeked;

    const int format = in.flags & 7;
    if (!image.isNull() && format >= kFormatBmp && format <= kFormatPng &&
        qint64(image.width()) * image.height() <= 256 * 256) {
        const std::string encoded = EncodeImage(image, format);
        TUJI_FUZZ_CHECK(!encoded.empty());
        TUJI_FUZZ_CHECK(!DecodeImage(encoded).isNull());
        EncodeImage(OpaqueImage(image), format);
    }
    return 0;
}
