#include "modify/ModifyJob.h"

#include "app/Paths.h"
#include "fs/Files.h"
#include "fs/FolderListing.h"
#include "fs/ResultPlacement.h"
#include "modify/ImageCodecs.h"
#include "modify/Resize.h"
#include "modify/Watermarks.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tuji {
namespace {

const std::string& NewFolderSuffix() {
    static const std::string suffix = T("(修改)");
    return suffix;
}

// A folder picked with a trailing separator (only the root keeps one) would
// otherwise put the parallel folder inside the chosen one.
std::string WithoutTrailingSeparator(std::string_view folder) {
    std::string result(folder);
    while (result.size() > 1 &&
           LastSeparator(result, PathForm::File) == static_cast<int>(result.size()))
        result.pop_back();
    return result;
}

// Whole-name matching, each file once: the type filter names the files the
// user means, and a backup such as "a.jpg.bak" is not one of them.
int ListFiles(ListingMode mode, const std::string& folder, const std::string& filter,
              std::vector<std::string>& result) {
    ListFilesByWholeName(folder, filter, result, mode == ListingMode::WildcardSearch);
    result.erase(std::remove_if(result.begin(), result.end(),
                                [](const std::string& path) {
                                    return IsTemporaryResultName(
                                        PathFileName(path, PathForm::File));
                                }),
                 result.end());
    return static_cast<int>(result.size());
}

void ListSubfolders(ListingMode mode, const std::string& folder, std::vector<std::string>& result) {
    if (mode == ListingMode::WildcardSearch)
        SearchFolderEntries(folder, "*", result, false, true);
    else
        ListFolderEntries(folder, "*", result, false, true);
}

} // namespace

ModifyJob::ModifyJob(ModifyJobSettings settings, ModifyJobHooks hooks)
    : settings_(std::move(settings)), hooks_(std::move(hooks)) {}

std::string ModifyJob::SettingsProblem(const ModifyJobSettings& settings) {
    const float percent = settings.resize.scalePercent;
    if (settings.resize.scaleOn && !(std::isfinite(percent) && percent > 0))
        return T("缩放比例必须是大于 0 的数字（例如 50），请重新填写后再开始修改");
    return {};
}

bool ModifyJob::Run(std::string_view chosenFolder, ListingMode mode) {
    SetChosenFolder(chosenFolder);
    processed_ = 0;
    renamed_ = 0;
    report_.Clear();
    walked_.clear();
    outputFolders_.clear();
    if (const std::string problem = SettingsProblem(settings_); !problem.empty()) {
        Status(problem);
        return false;
    }
    stop_ = false;
    Caption(T("停止修改"));
    watermarkPicture_ = PrepareWatermarks(settings_.watermarks, surface_);
    ModifyFolder(chosen_, mode);
    watermarkPicture_ = QImage();
    Status(CompletionLine());
    Caption(T("开始修改"));
    if (hooks_.progress) hooks_.progress(0);
    return true;
}

bool ModifyJob::IsOwnOutputFolder(const FileIdentity& folder) const {
    if (outputFolders_.count(folder)) return true;
    return SaveToNewFolder() && folder.SameFileAs(IdentityOf(SaveFolder(), true));
}

void ModifyJob::ModifyFolder(const std::string& folder, ListingMode mode) {
    // However it is reached (a link to a parent or to itself, a bind mount),
    // a folder is walked once; its pictures would otherwise be changed again.
    const FileIdentity identity = IdentityOf(folder, true);
    if (identity.valid && (IsOwnOutputFolder(identity) || !walked_.insert(identity).second)) return;
    Status(T("正在读取目录：") + folder);
    if (hooks_.progress) hooks_.progress(0);
    std::vector<std::string> files;
    const std::string filter = hooks_.typeFilter ? hooks_.typeFilter() : T("*.jpg|*.png|*.bmp");
    const int count = ListFiles(mode, folder, filter, files);
    if (hooks_.progressMaximum) hooks_.progressMaximum(count);
    for (int i = 1; i <= count; ++i) {
        if (hooks_.processEvents)
            hooks_.processEvents();
        else
            QCoreApplication::processEvents();
        if (stop_) return;
        const std::string& path = files[static_cast<size_t>(i - 1)];
        Status("(" + NumberText(count) + ":" + NumberText(i) + ") " + path);
        if (hooks_.progress) hooks_.progress(i);
        ModifyFile(path);
    }
    if (stop_ || !(hooks_.includeSubfolders && hooks_.includeSubfolders())) return;
    std::vector<std::string> subfolders;
    ListSubfolders(mode, folder, subfolders);
    for (const std::string& subfolder : subfolders) {
        // Folder links are not followed, as find does not follow them: a
        // link may lead out of the chosen tree, into the output, or in a
        // circle.
        if (IdentityOf(subfolder, false).isLink) continue;
        ModifyFolder(subfolder, mode);
        if (stop_) break;
    }
}

QImage ModifyJob::RedrawnPicture(const std::string& bytes) {
    const WatermarkSettings& marks = settings_.watermarks;
    const ResizeSettings& resize = settings_.resize;
    QImage picture;
    bool scaled = false;
    // Without a watermark drawn first, a JPEG that shrinks can be decoded at
    // the reduced size directly (the decoder averages as it scales down).
    if (!marks.imageOn && !marks.textOn && resize.scaleOn && LooksLikeJpeg(bytes)) {
        const QSize size = PeekImageSize(bytes);
        if (size.isValid() && !KeepsSize(size.width(), size.height(), resize)) {
            const QSize target = ScaledSize(size.width(), size.height(), resize);
            if (target.width() <= size.width() && target.height() <= size.height()) {
                picture = DecodeImageScaled(bytes, target);
                scaled = true;
            }
        }
    }
    if (!scaled) picture = DecodeImage(bytes);
    if (picture.isNull()) return picture;
    return RedrawnFrame(std::move(picture), scaled, Now(), random_);
}

ImageFrames ModifyJob::RedrawnAnimation(const std::string& bytes) {
    ImageFrames animation = DecodeFrames(bytes);
    const QDateTime now = Now();
    // Every frame gets the same text: each starts from the same draw.
    const std::mt19937 start = random_;
    for (QImage& frame : animation.frames) {
        random_ = start;
        frame = RedrawnFrame(std::move(frame), false, now, random_);
    }
    return animation;
}

QImage ModifyJob::RedrawnFrame(QImage picture, bool scaled, const QDateTime& now,
                               std::mt19937& random) {
    const WatermarkSettings& marks = settings_.watermarks;
    const ResizeSettings& resize = settings_.resize;
    if (marks.imageOn || marks.textOn) {
        surface_.Load(std::move(picture));
        if (marks.imageOn) DrawImageWatermark(surface_, watermarkPicture_, marks);
        if (marks.textOn) DrawTextWatermark(surface_, marks, now, random);
        picture = surface_.TakeContents();
    }
    if (resize.scaleOn && !scaled) picture = ScaleImage(picture, resize);
    return picture;
}

QDateTime ModifyJob::Now() const {
    return hooks_.clock ? hooks_.clock() : QDateTime::currentDateTime();
}

bool ModifyJob::ProduceResult(const std::string& path, std::string& resultPath,
                              std::string& reason) {
    const WatermarkSettings& marks = settings_.watermarks;
    const ResizeSettings& resize = settings_.resize;
    const std::string sourceExtension = LowerAscii(PathExtension(path, PathForm::File));
    const bool redrawn = marks.textOn || marks.imageOn || resize.scaleOn;
    const bool newFolder = SaveToNewFolder();

    const FileIdentity source = IdentityOf(path, false);
    // In place the result would go through the link and change a file
    // somewhere else, perhaps outside the chosen folder.
    if (source.isLink && !newFolder) {
        reason = T("文件是链接，不经链接修改");
        return false;
    }
    const FileIdentity target = IdentityOf(path, true);
    if (!target.valid || !S_ISREG(target.mode)) {
        reason = T("文件不存在或不是普通文件");
        return false;
    }
    WorkImage work;
    if (!ReadFileBytes(path, work.bytes)) {
        reason = T("无法读取文件");
        return false;
    }
    if (redrawn && !resize.convertOn && FormatBySourceExtension(sourceExtension) == 0) {
        reason = T("无法按扩展名 .") + sourceExtension + T(" 写回这种格式");
        return false;
    }
    if (redrawn) {
        if (KeepsAnimation(work.bytes, sourceExtension, resize))
            work.animation = RedrawnAnimation(work.bytes);
        else
            work.picture = RedrawnPicture(work.bytes);
        work.bytes.clear();
        if (work.picture.isNull() && work.animation.frames.empty()) {
            reason = T("无法解码图片（文件损坏、不完整或过大）");
            return false;
        }
    }
    // A picture is re-encoded as a whole, so the byte would not survive it.
    if (resize.md5On && !redrawn) work.bytes = AppendMd5Byte(std::move(work.bytes));
    std::string bytes;
    if (!ResultBytes(work, sourceExtension, redrawn, resize, bytes)) {
        reason = redrawn || !resize.convertOn ? T("无法编码为目标格式")
                                              : T("无法解码图片（文件损坏、不完整或过大）");
        return false;
    }

    const std::string targetExtension = TargetExtension(sourceExtension, resize);
    const std::string outputPath =
        ApplyExtension(OutputPathFor(path), sourceExtension, targetExtension);
    CreateMissingFolders(outputPath);
    // Only the source itself is ever replaced; any other file under the
    // output's name (the user's own logo.bmp beside logo.png, the result of
    // another source, an earlier run's output) stays, and the result takes
    // the next free name.
    const PlacedResult placed = outputPath == path
                                    ? ReplaceSourceWithResult(path, source, bytes)
                                    : PlaceResultUnderFreeName(outputPath, bytes, target);
    if (!placed.written) {
        reason = placed.reason;
        return false;
    }
    resultPath = placed.path;
    if (resultPath != outputPath) ++renamed_;
    if (newFolder) {
        const FileIdentity folder = IdentityOf(PathFolder(resultPath, PathForm::File), true);
        if (folder.valid) outputFolders_.insert(folder);
    }
    return true;
}

void ModifyJob::ModifyFile(const std::string& path) {
    ++processed_;
    std::string resultPath, reason;
    if (ProduceResult(path, resultPath, reason))
        report_.Add(ItemState::Modified, path, resultPath);
    else
        report_.Add(ItemState::Failed, path, reason);
    Caption(T("点击停止 （已修改 ") + NumberText(processed_) + T(" 张图片)"));
}

void ModifyJob::SetChosenFolder(std::string_view folder) {
    chosen_ = WithoutTrailingSeparator(folder);
}

void ModifyJob::RequestStop() {
    Caption(T("正在停止.."));
    stop_ = true;
}

std::string ModifyJob::CompletionLine() const {
    std::string line = T("修改完成，已修改 ") + NumberText(processed_) + T(" 张图片,成功修改 ") +
                       NumberText(succeeded()) + T(" 张图片,失败 ") + NumberText(failed()) +
                       T(" 张图片");
    if (renamed_ > 0) line += T(",其中 ") + NumberText(renamed_) + T(" 张图片因重名另存为新文件名");
    return line;
}

std::string ModifyJob::SaveFolder() const {
    return SaveToNewFolder() ? chosen_ + NewFolderSuffix() : chosen_;
}

std::string ModifyJob::OutputPathFor(std::string_view path) const {
    if (!SaveToNewFolder()) return std::string(path);
    // Only the leading occurrence of the chosen folder is replaced: the same
    // text deeper in the path names another folder.
    std::string rest;
    if (StartsWithText(path, chosen_))
        rest = std::string(path.substr(chosen_.size()));
    else
        rest = PathSeparator() + PathFileName(path, PathForm::File);
    return chosen_ + NewFolderSuffix() + rest;
}

bool ModifyJob::SaveToNewFolder() const {
    return hooks_.saveToNewFolder && hooks_.saveToNewFolder();
}

void ModifyJob::Status(const std::string& line) const {
    if (hooks_.status) hooks_.status(line);
}

void ModifyJob::Caption(const std::string& caption) const {
    if (hooks_.caption) hooks_.caption(caption);
}

} // namespace tuji
