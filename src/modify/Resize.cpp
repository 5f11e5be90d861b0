/*
 * Decides whether a picture is scaled and to what size, which format and extension its result
 * gets, and produces and writes the result bytes. KeepsSize and ScaledSize feed ScaleImage, while
 * TargetExtension and ApplyExtension name the output file. ResultFormat takes the format from the
 * conversion choice or the source extension. ResultBytes encodes by that format, and WriteResult
 * passes the bytes to an atomic write.
 */
#include "modify/Resize.h"

#include "app/Paths.h"
#include "fs/AtomicWrite.h"
#include "modify/ImageCodecs.h"

#include <algorithm>
#include <cmath>

namespace tuji {
namespace {

struct TargetFormat {
    const char* extension;
    int format;
};
constexpr TargetFormat kTargets[] = {{"bmp", kFormatBmp}, {"jpg", kFormatJpeg},
                                     {"gif", kFormatGif}, {"tiff", kFormatTiff},
                                     {"png", kFormatPng}, {"webp", kFormatWebp}};

const TargetFormat& Target(int item) {
    // An index outside the table, such as -1 for no choice, falls back to the first entry.
    if (item < 0 || item >= static_cast<int>(std::size(kTargets))) item = 0;
    return kTargets[item];
}

// A limit of 0 or less passes. With kKeepWhenSmaller a side passes when it is at most the limit;
// with any other condition it passes when it is at least the limit.
bool SideTestPasses(int side, int limit, int condition) {
    if (limit <= 0) return true;
    return condition == kKeepWhenSmaller ? side <= limit : side >= limit;
}

int ScaledSide(int side, float percent) {
    // Truncates towards zero: 333 pixels at 50 % is 166.5, giving 166. The negated comparison also
    // sends NaN to 1, and the 1e9 cap keeps the int cast in range.
    const double scaled =
        std::trunc(static_cast<double>(side) / 100.0 * static_cast<double>(percent));
    if (!(scaled >= 1)) return 1; // 0 pixels (or a negative or absurd scale) gives 1
    return scaled > 1e9 ? 1000000000 : static_cast<int>(scaled);
}

} // namespace

bool KeepsSize(int width, int height, const ResizeSettings& settings) {
    if (settings.condition != kKeepWhenSmaller && settings.condition != kKeepWhenLarger)
        return false;
    // Both sides must pass. With kKeepWhenSmaller and limits 50 x 50, a 40 x 60 image fails on its
    // height and is scaled.
    return SideTestPasses(width, settings.widthLimit, settings.condition) &&
           SideTestPasses(height, settings.heightLimit, settings.condition);
}

QSize ScaledSize(int width, int height, const ResizeSettings& settings) {
    return QSize(ScaledSide(width, settings.scalePercent),
                 ScaledSide(height, settings.scalePercent));
}

QImage ScaleImage(const QImage& picture, const ResizeSettings& settings) {
    if (picture.isNull() || KeepsSize(picture.width(), picture.height(), settings)) return picture;
    const QSize size = ScaledSize(picture.width(), picture.height(), settings);
    // Both sides use the same percentage, so IgnoreAspectRatio only lets the computed, truncated
    // size stand.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::string TargetFormatExtension(int targetItem) {
    return Target(targetItem).extension;
}

int TargetFormatNumber(int targetItem) {
    return Target(targetItem).format;
}

std::string TargetExtension(std::string_view sourceExtension, const ResizeSettings& settings) {
    return settings.convertOn ? TargetFormatExtension(settings.targetItem)
                              : std::string(sourceExtension);
}

int FormatBySourceExtension(std::string_view ext) {
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif" || ext == "jif")
        return kFormatJpeg;
    if (ext == "gif") return kFormatGif;
    if (ext == "tiff" || ext == "tif") return kFormatTiff;
    if (ext == "png") return kFormatPng;
    if (ext == "webp") return kFormatWebp;
    if (ext == "bmp" || ext == "dib") return kFormatBmp;
    // An icon, a cursor or a name without extension: BMP bytes under that
    // name would be a different file than its name says.
    return 0;
}

// Adds one zero byte at the end, which changes the bytes and so their MD5.
std::string AppendMd5Byte(std::string bytes) {
    bytes.push_back('\0');
    return bytes;
}

std::string ApplyExtension(std::string_view outputPath, std::string_view sourceExtension,
                           std::string_view targetExtension) {
    // With unequal extensions, the name is PathBaseName's result, a dot and the target extension.
    // It goes back into its folder only when the path has a separator.
    if (sourceExtension == targetExtension) return std::string(outputPath);
    const std::string name =
        PathBaseName(outputPath, PathForm::File) + "." + std::string(targetExtension);
    if (LastSeparator(outputPath, PathForm::File) < 0) return name;
    return PathFolder(outputPath, PathForm::File) + PathSeparator() + name;
}

int ResultFormat(std::string_view sourceExtension, const ResizeSettings& settings) {
    return settings.convertOn ? TargetFormatNumber(settings.targetItem)
                              : FormatBySourceExtension(sourceExtension);
}

bool KeepsAnimation(std::string_view bytes, std::string_view sourceExtension,
                    const ResizeSettings& settings) {
    return ResultFormat(sourceExtension, settings) == kFormatGif && IsAnimatedGif(bytes);
}

bool ResultBytes(const WorkImage& image, std::string_view sourceExtension, bool redrawn,
                 const ResizeSettings& settings, std::string& bytes) {
    bytes.clear();
    // Frames come before the picture, and the picture before the stored bytes. Stored bytes are
    // converted only when nothing redrew them, so a redrawn image with neither frames nor picture
    // gives false.
    if (settings.convertOn || redrawn) {
        const int format = ResultFormat(sourceExtension, settings);
        if (format <= 0) return false;
        if (!image.animation.frames.empty())
            bytes = EncodeFrames(image.animation, format, settings.quality);
        else if (!image.picture.isNull())
            bytes = EncodeImage(image.picture, format, settings.quality);
        else if (!redrawn)
            bytes = ConvertedImage(image.bytes, format, settings.quality);
        return !bytes.empty();
    }
    // Unchanged and unconverted, the file's own bytes pass through, and the result counts as
    // success even when they are empty.
    bytes = image.bytes;
    return true;
}

bool WriteResult(const WorkImage& image, std::string_view outputPath,
                 std::string_view sourceExtension, bool redrawn, const ResizeSettings& settings) {
    std::string bytes;
    return ResultBytes(image, sourceExtension, redrawn, settings, bytes) &&
           WriteFileAtomic(outputPath, bytes, ReplaceMode::Replace) == AtomicWriteResult::Written;
}

} // namespace tuji
