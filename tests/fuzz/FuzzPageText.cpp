// Page text decoding: the bytes of any answer a server sends, in every
// requested encoding, plus the meta charset scan and the lenient converters
// the decoder falls back to.

#include "FuzzInput.h"
#include "text/Encoding.h"
#include "web/PageText.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 1);
    const std::string bytes(in.Field(0));

    const int requested = in.flags % 7;
    int detected = -1;
    std::string decoded;
    const std::string text = DecodePageText("", requested, &detected, &decoded, bytes);
    TUJI_FUZZ_CHECK(text == decoded);
    TUJI_FUZZ_CHECK(detected >= kEncodingProgram && detected <= kEncodingBig5Hkscs);
    // Text ends at its first zero byte; converted text is whole GB18030.
    TUJI_FUZZ_CHECK(text.find('\0') == std::string::npos);
    if (detected != kEncodingProgram) TUJI_FUZZ_CHECK(TextToUtf8(text).has_value());

    int metaCode = -1;
    if (DetectMetaCharset(bytes, &metaCode))
        TUJI_FUZZ_CHECK(metaCode >= 1 && metaCode <= 3);
    else
        TUJI_FUZZ_CHECK(metaCode == 0);

    // The alternatives come from the program, the text from outside; both
    // halves of the input serve as either.
    const size_t half = bytes.size() / 2;
    MatchesAnyAlternative(bytes.substr(0, half), bytes.substr(half), in.Flag(3));

    Utf8ToAnsi(bytes);
    WideToAnsi(bytes, in.Flag(4));
    Big5ToGbk(bytes);
    return 0;
}
