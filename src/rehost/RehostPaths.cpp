/*
 * Turns the user's folder texts into result paths, checks the image folder text, picks the
 * extension an image is saved under, and builds the address a rewritten reference points to. Every
 * path helper first makes "\" a "/" through SlashSeparators, so both separators behave alike.
 * ImageFolderPath and SavedRelativePath do no checks of their own, so they rely on
 * ImageFolderProblem having accepted the text first. SavedImageExtension trusts the bytes before
 * the address, and falls back to ImageExtension only when no known signature matches.
 */
#include "rehost/RehostPaths.h"

#include "rehost/ReferenceRules.h"
#include "text/Chars.h"
#include "text/Encoding.h"
#include "text/PercentEncoding.h"
#include "text/TextOps.h"

#include <vector>

namespace tuji {

namespace {

// "\" typed by the user is a separator too; the walk is by characters so
// that the trail byte 5C of a double-byte character stays what it is.
std::string SlashSeparators(std::string_view text) {
    return ReplaceText(text, "\\", "/");
}

std::vector<std::string> Segments(std::string_view folder) {
    return SplitText(SlashSeparators(folder), "/");
}

// Non-ASCII bytes, controls, space and DEL are escaped. Quotes and angle brackets would end the
// attribute, and '#' and '?' would start a fragment or a query. "/" is left as it is, so the path
// keeps its separators.
bool NeedsEscape(unsigned char c) {
    return c >= 0x80 || c <= 0x20 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '#' ||
           c == '?' || c == 0x7F;
}

} // namespace

std::string ImageExtension(std::string_view downloadAddress) {
    // "/" and "." never occur as trail bytes, so byte searches are safe here.
    std::string_view last = downloadAddress;
    size_t slash = last.rfind('/');
    if (slash != std::string_view::npos) last = last.substr(slash + 1);
    size_t dot = last.rfind('.');
    std::string ext =
        dot == std::string_view::npos ? std::string() : LowerAscii(last.substr(dot + 1));
    // Only these exact lower-case extensions survive, so "jpeg", "tif" or "" all become "jpg".
    for (const char* kept : {"gif", "png", "ico", "bmp", "webp", "svg", "avif"})
        if (ext == kept) return ext;
    return "jpg";
}

bool IsSvgImage(std::string_view bytes) {
    // Only the first 4096 bytes are looked at, lower-cased so that "<SVG" matches too. A UTF-8
    // byte order mark and leading blanks are skipped, and the first remaining character must be
    // '<', as in "<?xml" or "<svg".
    std::string head = LowerAscii(bytes.substr(0, 4096));
    size_t start = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    start = head.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos || head[start] != '<') return false;
    size_t svg = head.find("<svg", start);
    if (svg == std::string::npos) return false;
    // An error page that merely holds an inline picture is no picture.
    size_t html = head.find("<html", start);
    // "<!doctype html><html><body><svg" has "<html" before "<svg" and is rejected. A "<html" found
    // only after the "<svg" does not count.
    return html == std::string::npos || html > svg;
}

std::string SavedImageExtension(std::string_view bytes, std::string_view downloadAddress) {
    auto starts = [&bytes](size_t at, std::string_view magic) {
        return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
    };
    // The checks run in this order over well-known file signatures; the first match wins, and the
    // address is never consulted when one matches.
    if (starts(0, "\x89PNG\r\n\x1A\n")) return "png";
    if (starts(0, "GIF87a") || starts(0, "GIF89a")) return "gif";
    if (starts(0, "\xFF\xD8\xFF")) return "jpg";
    if (starts(0, "RIFF") && starts(8, "WEBP")) return "webp";
    if (starts(4, "ftyp") && (starts(8, "avif") || starts(8, "avis"))) return "avif";
    // A leading "BM" alone is not enough: the bytes must number at least 26, so a short text
    // starting with "BM" falls through.
    if (starts(0, "BM") && bytes.size() >= 26) return "bmp";
    // The explicit length is needed: a plain "\0\0\1\0" literal would be read up to its first zero
    // byte and so be empty.
    if (starts(0, std::string_view("\0\0\1\0", 4))) return "ico";
    if (IsSvgImage(bytes)) return "svg";
    std::string ext = ImageExtension(downloadAddress);
    // The bytes have already failed IsSvgImage here, so an address ending in .svg is not believed
    // and jpg is used.
    return ext == "svg" ? "jpg" : ext;
}

std::string ImageFolderProblem(std::string_view imageFolder) {
    // Any single segment rejects the whole text. "C:\img" gives the segment "C:", which holds ":",
    // and "files\..\x" gives "..".
    for (const std::string& segment : Segments(imageFolder)) {
        if (segment == "..")
            return T("保存目录‘") + std::string(imageFolder) +
                   T("’含有“..”，图片会被写到转存结果目录之外。请填写转存结果目录里的相对目录，"
                     "例如 files\\img。");
        if (ContainsText(segment, ":"))
            return T("保存目录‘") + std::string(imageFolder) +
                   T("’含有盘符或“:”。请填写转存结果目录里的相对目录，例如 files\\img。");
    }
    // An empty message means the text is usable.
    return {};
}

std::string ImageFolderPath(std::string_view imageFolder) {
    std::string path = SlashSeparators(imageFolder);
    // "\files\img\" becomes "/files/img/" and then "files/img/". A text made only of separators
    // gives an empty path.
    size_t first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string() : path.substr(first);
}

std::string SavedRelativePath(std::string_view imageFolder, std::string_view imageName) {
    std::string folder = ImageFolderPath(imageFolder);
    if (folder.empty()) return std::string(imageName);
    return folder + "/" + std::string(imageName);
}

std::string NewImageAddress(std::string_view savedRelativePath, std::string_view newDomain) {
    // The path is turned into UTF-8 before it is escaped, so the escapes of a non-ASCII name are
    // the same in GBK and UTF-8 articles. For example, "files/img/a b.jpg" becomes
    // "/files/img/a%20b.jpg".
    std::string path =
        "/" +
        PercentEncodeBytes(TextToUtf8Lenient(SlashSeparators(savedRelativePath)), NeedsEscape);
    SiteDomain domain = ParseSiteDomain(newDomain);
    // Without a host in the new domain, the reference becomes root-relative.
    if (domain.host.empty()) return path;
    return domain.Origin() + path;
}

std::string ResultsFolder(std::string_view articleFolder) {
    std::string folder = SlashSeparators(articleFolder);
    // "D:\site\posts" gives "D:/site/posts/转存结果/"; a text already ending in a separator gets no
    // second one.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + T("转存结果") + "/";
}

} // namespace tuji
