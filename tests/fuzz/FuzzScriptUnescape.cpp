// Decoding a title's script string and its %XX / %uXXXX escapes.

#include "FuzzInput.h"
#include "collect/ScriptUnescape.h"
#include "text/Encoding.h"

#include <string_view>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Whatever the escapes say, the result is whole program text.
    TUJI_FUZZ_CHECK(TextToUtf8(ScriptUnescape(text)).has_value());
    return 0;
}
