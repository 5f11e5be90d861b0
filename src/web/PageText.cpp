/*
 * Turns page bytes, read from a file or passed in, into text in the program's own encoding; the
 * conversions here target GB18030. When detection is requested, the source encoding comes from a
 * byte order mark, else from a charset declaration in a meta tag of the head; failing both, the
 * program's encoding is assumed and UTF-8 is still tried. Each chosen encoding is first converted
 * strictly through ConvertEncoding. An empty result falls back to a lenient converter for that
 * encoding, and if that is empty too, the raw bytes up to the first zero are returned. The chosen
 * code and the text also go out through optional pointers.
 */
#include "web/PageText.h"

#include "app/Paths.h"
#include "app/TextHelpers.h"
#include "text/Encoding.h"
#include "text/Iconv.h"
#include "text/TextOps.h"
#include "text/TextScan.h"

#include <QFile>
#include <string_view>

namespace tuji {

namespace {

// Charset declarations; two apostrophes stand for one double quote.
// Big5-HKSCS comes before Big5, which it contains.
struct MetaList {
    // The code DetectMetaCharset reports: DecodePageText reads 1 as UTF-8, 2 as Big5 and any other
    // code found as Big5-HKSCS.
    int metaCode;
    // The alternatives are split on "[fg]". A tag containing any one of them, ignoring case,
    // matches the list.
    const char* alternatives;
    int encoding;
};
// The lists are tried in this order, and the first one that matches a tag decides.
const MetaList kMetaLists[] = {
    {1, "charset=UTF-8[fg]charset=''UTF-8''[fg]charset='UTF-8'", kEncodingUtf8},
    {3, "charset=Big5-HKSCS[fg]charset=''Big5-HKSCS''[fg]charset='Big5-HKSCS'", kEncodingBig5Hkscs},
    {2, "charset=Big5[fg]charset=''Big5''[fg]charset='Big5'", kEncodingBig5},
};

// Gives iconv names for the codes that need converting, and nullptr for every other code;
// DecodePageText treats those other codes as the program's own encoding.
const char* ConversionName(int code) {
    switch (code) {
    case kEncodingUtf8:
        return "UTF-8";
    case kEncodingUtf16Le:
        return "UTF-16LE";
    case kEncodingUtf16Be:
        return "UTF-16BE";
    case kEncodingBig5:
        return "BIG5";
    case kEncodingBig5Hkscs:
        return "BIG5-HKSCS";
    default:
        return nullptr;
    }
}

bool StartsWithBytes(std::string_view data, size_t pos, std::string_view mark) {
    // The size check comes first, so a mark longer than the remaining data gives false.
    return data.size() >= pos + mark.size() && data.substr(pos, mark.size()) == mark;
}

const std::string_view kUtf8Bom("\xEF\xBB\xBF", 3);
const std::string_view kUtf16LeBom("\xFF\xFE", 2);
const std::string_view kUtf16BeBom("\xFE\xFF", 2);

// An empty result, from a failed conversion or from text that is empty before its first zero,
// tells DecodePageText to try its lenient fallback.
std::string Strict(std::string_view bytes, const char* from) {
    auto converted = ConvertEncoding(bytes, from, "GB18030");
    return converted ? std::string(TextBeforeZero(*converted)) : std::string();
}

} // namespace

// With any set to true, the result is true as soon as one piece occurs in text. With any set to
// false, it is true only when every piece occurs. Pieces are compared ignoring case, and an empty
// list of alternatives gives !any.
bool MatchesAnyAlternative(const std::string& text, const std::string& alternatives, bool any) {
    const auto pieces = SplitText(alternatives, "[fg]");
    if (pieces.empty()) return !any;
    for (const auto& piece : pieces) {
        bool found = ContainsText(text, piece, Case::Ignore);
        if (any && found) return true;
        if (!any && !found) return false;
    }
    return !any;
}

bool DetectMetaCharset(const std::string& pageText, int* metaCode) {
    if (metaCode) *metaCode = 0;
    // Only the part between <head> and </head> is searched when the page has one; otherwise the
    // whole text is.
    std::string head = TextBetween(pageText, "<head>", "</head>");
    if (head.empty()) head = pageText;
    // Built once on first use, since the lists never change.
    static const std::string kAlternatives[] = {ApostrophesToQuotes(kMetaLists[0].alternatives),
                                                ApostrophesToQuotes(kMetaLists[1].alternatives),
                                                ApostrophesToQuotes(kMetaLists[2].alternatives)};
    // One pass over the head, however many tags a hostile page holds.
    size_t cursor = 0;
    for (;;) {
        // NextBetween moves the cursor past each tag. The first tag that matches any list decides;
        // running out of tags returns false, with metaCode left at 0.
        std::string tag(NextBetween(head, "<meta", ">", cursor));
        if (tag.empty()) return false;
        for (size_t i = 0; i < 3; ++i) {
            const MetaList& list = kMetaLists[i];
            if (MatchesAnyAlternative(tag, kAlternatives[i], true)) {
                if (metaCode) *metaCode = list.metaCode;
                return true;
            }
        }
    }
}

std::string Utf8ToAnsi(const std::string& bytes) {
    return std::string(TextBeforeZero(Utf8ToTextLenient(bytes)));
}

std::string WideToAnsi(const std::string& bytes, bool bigEndian) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    // Builds 16-bit units from byte pairs in the chosen order, stopping at the first zero unit and
    // dropping an odd last byte. The bytes 41 00 read little-endian give 0x0041.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        char16_t unit = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        if (unit == 0) break;
        wide += unit;
    }
    // Unpaired surrogates become "?" on the way through QString.
    return FromQString(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
}

std::string Big5ToGbk(const std::string& text) {
    // Code page 950 is Big5 with the vendor additions the strict "BIG5"
    // table lacks; GB18030 holds every character it yields, so nothing is
    // cut. A pair it does not know becomes "?".
    Iconv cp950("GB18030", "CP950");
    // Converts one two-byte pair at a time, so an unknown pair costs one "?" instead of failing
    // the whole text. Bytes below 0x80 are copied as they are, and a zero byte ends the output.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) break;
        if (lead < 0x80) {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && lead >= 0x81 && lead <= 0xFE) {
            std::optional<std::string> one;
            if (cp950.valid()) one = cp950.convert(std::string_view(text).substr(i, 2));
            if (one && !one->empty()) {
                out += *one;
                i += 2;
                continue;
            }
        }
        out += '?';
        // A lead byte with a second byte after it skips both bytes. A lone last byte, or a byte
        // outside 0x81-0xFE, skips one, so each "?" stands for a whole character and not half of
        // one.
        i += (i + 1 < text.size() && lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
    }
    return out;
}

std::string DecodePageText(const std::string& fileName, int requested, int* detected,
                           std::string* decoded, const std::string& inputBytes,
                           const std::string& inputText) {
    // The source is a named file if given, else inputBytes when it is non-empty, else inputText. A
    // file that cannot be opened returns "" and clears *decoded, without touching *detected.
    std::string fileBytes;
    if (!fileName.empty()) {
        QFile file(FsPath(fileName));
        if (!file.open(QIODevice::ReadOnly)) {
            if (decoded) decoded->clear();
            return {};
        }
        QByteArray all = file.readAll();
        fileBytes.assign(all.constData(), static_cast<size_t>(all.size()));
    }
    const std::string_view data = !fileName.empty()     ? std::string_view(fileBytes)
                                  : !inputBytes.empty() ? std::string_view(inputBytes)
                                                        : std::string_view(inputText);

    int code = requested;
    size_t pos = 0;
    switch (requested) {
    case kEncodingDetect: {
        int meta = 0;
        if (StartsWithBytes(data, 0, kUtf8Bom)) {
            code = kEncodingUtf8;
            pos = 3;
        } else if (StartsWithBytes(data, 0, kUtf16LeBom)) {
            code = kEncodingUtf16Le;
            pos = 2;
        } else if (StartsWithBytes(data, 0, kUtf16BeBom)) {
            code = kEncodingUtf16Be;
            pos = 2;
        } else if (DetectMetaCharset(std::string(TextBeforeZero(data)), &meta)) {
            code = meta == 1 ? kEncodingUtf8 : meta == 2 ? kEncodingBig5 : kEncodingBig5Hkscs;
            if (code == kEncodingUtf8 && StartsWithBytes(data, 0, kUtf8Bom)) pos = 3;
        } else {
            code = kEncodingProgram;
        }
        break;
    }
    case kEncodingUtf16Le:
    case kEncodingUtf16Be:
        // Forced UTF-16 always skips two bytes, whether or not they are a mark; min keeps substr
        // in range when the data is shorter.
        pos = std::min<size_t>(2, data.size());
        break;
    case kEncodingUtf8:
        pos = StartsWithBytes(data, 0, kUtf8Bom) ? 3 : 0;
        break;
    // Other codes, including the Big5 ones and the program's encoding, start at byte 0.
    default:
        break;
    }

    const std::string rest(data.substr(pos));
    std::string text;
    if (const char* name = ConversionName(code)) {
        text = Strict(rest, name);
        if (text.empty()) {
            switch (code) {
            case kEncodingUtf8:
                text = Utf8ToAnsi(rest);
                break;
            case kEncodingUtf16Le:
                text = WideToAnsi(rest, false);
                break;
            // Read in its own byte order: as little-endian it would be noise.
            case kEncodingUtf16Be:
                text = WideToAnsi(rest, true);
                break;
            // Big5 and Big5-HKSCS both fall back to the pair-by-pair conversion through code page
            // 950.
            default:
                text = Big5ToGbk(rest);
                break;
            }
        }
    } else {
        // For the program's encoding, the text is tried as UTF-8 and labeled UTF-8 only when it
        // shrank. A Chinese character takes three bytes in UTF-8 and two in GB18030, so 30 such
        // bytes give 20. Plain ASCII keeps its length and keeps its label. Invalid UTF-8 gives "",
        // which falls through to the raw bytes below.
        text = Strict(rest, "UTF-8");
        if (!text.empty() && text.size() < rest.size()) code = kEncodingUtf8;
    }
    if (text.empty()) {
        // Returns the raw data, cut at its first zero, with any mark still on it.
        text = std::string(TextBeforeZero(data));
        code = kEncodingProgram;
    }
    if (detected) *detected = code;
    if (decoded) *decoded = text;
    return text;
}

} // namespace tuji
