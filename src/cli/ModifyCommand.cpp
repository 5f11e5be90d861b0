// tuji modify [IMAGE_FOLDER]: the image modification page's job.

#include "cli/Commands.h"
#include "cli/PageSettings.h"
#include "cli/StopSignal.h"
#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "modify/ModifyJob.h"
#include "modify/Resize.h"
#include "text/Encoding.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

namespace tuji {

namespace {

// "#RRGGBB" or "RRGGBB" as 0x00BBGGRR; "none" as the transparent value.
std::optional<Colour> ColourOption(RunContext& context, const char* name) {
    // A missing option gives nothing and leaves no complaint. "none" is matched exactly, in lower
    // case, before the hex pattern is tried.
    auto value = context.args.Value(name);
    if (!value) return std::nullopt;
    if (*value == "none") return kTransparentValue;
    static const QRegularExpression hex("^#?([0-9A-Fa-f]{6})$");
    const auto match = hex.match(QString::fromStdString(*value));
    if (!match.hasMatch()) {
        context.usageError =
            std::string("选项 ") + name + " 需要 RRGGBB 形式的颜色或 none，而不是“" + *value + "”";
        return std::nullopt;
    }
    // The six digits swap their first and last pairs so that red lands in the lowest byte:
    // "FF8000" reads as 0xFF8000 and becomes 0x0080FF.
    const unsigned rgb = match.captured(1).toUInt(nullptr, 16);
    return static_cast<Colour>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// "WxH" for the scale condition's limits (0 = that side is not tested).
bool SizeLimits(RunContext& context, const char* name, int& width, int& height) {
    // Writes width and height only on a match, so a missing or bad option leaves the page's limits
    // as they were; nine digits at most keep toInt within int, and "640×480", "640*480" and
    // "640X480" all give 640 and 480.
    auto value = context.args.Value(name);
    if (!value) return false;
    static const QRegularExpression size("^(\\d{1,9})[xX×*](\\d{1,9})$");
    const auto match = size.match(QString::fromStdString(*value));
    if (!match.hasMatch()) {
        context.usageError =
            std::string("选项 ") + name + " 需要“宽x高”形式的尺寸，而不是“" + *value + "”";
        return false;
    }
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    return true;
}

std::optional<float> PercentOption(RunContext& context, const char* name) {
    auto value = context.args.Value(name);
    if (!value) return std::nullopt;
    bool ok = false;
    // Blanks are trimmed and every percent sign dropped, so " 50% " gives 50; a value that does
    // not parse, is not finite, is zero or less, or is above 100000 is refused.
    const float percent = QString::fromStdString(*value).trimmed().remove('%').toFloat(&ok);
    if (!ok || !std::isfinite(percent) || percent <= 0 || percent > 100000) {
        context.usageError =
            std::string("选项 ") + name + " 需要大于 0 的百分比，而不是“" + *value + "”";
        return std::nullopt;
    }
    return percent;
}

// The item of 组合框保存格式 whose extension is the one asked for.
std::optional<int> FormatOption(RunContext& context) {
    auto value = context.args.Value("--format");
    if (!value) return std::nullopt;
    // ASCII letters are lowered, and "jpeg" and "tif" are taken as "jpg" and "tiff" before
    // comparing. A match gives the item's index; on no match the complaint lists every extension
    // in item order, joined by "|".
    std::string wanted = *value;
    for (char& c : wanted)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (wanted == "jpeg") wanted = "jpg";
    if (wanted == "tif") wanted = "tiff";
    std::string list;
    for (int item = 0; item < TargetFormatCount(); ++item) {
        const std::string extension = TargetFormatExtension(item);
        if (extension == wanted) return item;
        list += (item ? "|" : "") + extension;
    }
    context.usageError = "选项 --format 只能是 " + list + "，而不是“" + *value + "”";
    return std::nullopt;
}

} // namespace

std::vector<OptionSpec> ModifyOptions() {
    return {{"--filter", true},
            {"--subfolders", false},
            {"--no-subfolders", false},
            {"--new-folder", false},
            {"--no-new-folder", false},
            {"--watermark-text", true},
            {"--no-watermark-text", false},
            {"--watermark-image", true},
            {"--no-watermark-image", false},
            {"--key-colour", true},
            {"--corner", true},
            {"--edge", true},
            {"--font", true},
            {"--font-size", true},
            {"--text-colour", true},
            {"--background", true},
            {"--scale", true},
            {"--no-scale", false},
            {"--keep-if-smaller", true},
            {"--keep-if-larger", true},
            {"--always-scale", false},
            {"--format", true},
            {"--no-format", false},
            {"--quality", true},
            {"--md5", false},
            {"--no-md5", false},
            {"--wildcard-search", false}};
}

// Each option overrides the page's stored value for this run only. A "--no-" form is tested after
// its positive form, so "--scale 50 --no-scale" leaves scaling off. Every option is checked before
// usageError is looked at, so a bad value stops the run before the folder or the job is touched.
int RunModify(RunContext& context) {
    ModifyPageValues page = ReadModifyPage(context.settings);
    const auto& words = context.args.Words();
    if (words.size() > 1) return UsageFailure(context.command, "只能给一个图片目录");
    // With no word, the folder last chosen in the window is used; if that is empty, the run is
    // refused further down.
    const std::string folder =
        words.empty() ? page.lastFolder : AbsolutePath(ProgramText(words[0]));

    ModifyJobSettings settings = page.settings;
    WatermarkSettings& w = settings.watermarks;
    if (auto text = TextOption(context, "--watermark-text")) {
        w.textOn = true;
        w.text = *text;
    }
    if (context.args.Has("--no-watermark-text")) w.textOn = false;
    if (auto image = TextOption(context, "--watermark-image")) {
        w.imageOn = true;
        w.imageFile = AbsolutePath(*image);
    }
    if (context.args.Has("--no-watermark-image")) w.imageOn = false;
    if (auto key = ColourOption(context, "--key-colour")) w.keyColour = *key;
    if (auto corner = ChoiceOption(context, "--corner",
                                   {"top-left", "bottom-left", "top-right", "bottom-right"}))
        w.position = *corner;
    if (auto edge = IntegerOption(context, "--edge", 0, 100000)) w.edgeDistance = *edge;
    if (auto font = TextOption(context, "--font")) w.style.fontName = *font;
    if (auto size = IntegerOption(context, "--font-size", 1, 999)) w.style.fontSize = *size;
    if (auto colour = ColourOption(context, "--text-colour")) w.style.textColour = *colour;
    if (auto colour = ColourOption(context, "--background")) w.style.backColour = *colour;

    ResizeSettings& r = settings.resize;
    if (auto percent = PercentOption(context, "--scale")) {
        r.scaleOn = true;
        r.scalePercent = *percent;
    }
    if (context.args.Has("--no-scale")) r.scaleOn = false;
    // Both limit options write the same width and height. With both given, --keep-if-larger is
    // read last and decides the condition, and --always-scale after it turns the check off but
    // keeps the limits.
    if (SizeLimits(context, "--keep-if-smaller", r.widthLimit, r.heightLimit))
        r.condition = kKeepWhenSmaller;
    if (SizeLimits(context, "--keep-if-larger", r.widthLimit, r.heightLimit))
        r.condition = kKeepWhenLarger;
    if (context.args.Has("--always-scale")) r.condition = kNoCheck;
    if (auto item = FormatOption(context)) {
        r.convertOn = true;
        r.targetItem = *item;
    }
    if (context.args.Has("--no-format")) r.convertOn = false;
    if (auto quality = IntegerOption(context, "--quality", 1, 100)) r.quality = *quality;
    if (auto md5 = SwitchOption(context, "--md5")) r.md5On = *md5;

    // These three reach the job through hooks rather than through its settings. SwitchOption gives
    // nothing when neither form is given, so the page's value stays.
    const std::string filter = TextOption(context, "--filter").value_or(page.typeFilter);
    const bool subfolders = SwitchOption(context, "--subfolders").value_or(page.includeSubfolders);
    const bool newFolder = SwitchOption(context, "--new-folder").value_or(page.saveToNewFolder);
    if (!context.usageError.empty()) return UsageFailure(context.command, context.usageError);
    // The folder is checked only after all the options, so a bad option is reported even when the
    // folder is missing too.
    if (folder.empty()) return UsageFailure(context.command, "没有指定图片目录");
    if (!PathIsFolder(folder))
        return UsageFailure(context.command, "找不到图片目录：" + TextToUtf8Lenient(folder));
    // The job's own refusal (a scale without a positive percentage), before
    // anything is touched.
    if (const std::string problem = ModifyJob::SettingsProblem(settings); !problem.empty())
        return UsageFailure(context.command, TextToUtf8Lenient(problem));

    // A Ctrl-C during the checks ends the run here, before the codecs start or any image is
    // listed.
    if (StopWasRequested()) return kExitStopped; // before anything started
    // The codecs are started just for the job's run and stopped as soon as Run returns, before the
    // closing line is printed.
    StartImageCodecs();
    ItemPrinter& printer = *context.printer;
    // The hooks are moved into the job, so the stop hook reaches the job through this pointer,
    // which is set once the job exists; until then a stop is only remembered in stopAsked.
    ModifyJob* running = nullptr;
    bool stopAsked = false;
    ModifyJobHooks hooks;
    hooks.status = [&printer](const std::string& line) { printer.Status(line); };
    hooks.typeFilter = [filter] { return filter; };
    hooks.includeSubfolders = [subfolders] { return subfolders; };
    hooks.saveToNewFolder = [newFolder] { return newFolder; };
    // Before every image: the stop request is looked at here, so the
    // current image is always finished first.
    hooks.processEvents = [&] {
        // Lets queued Qt events run, then passes on any stop asked since the last image. The
        // signal's callback only sets stopAsked, and the job is told from within its own loop
        // here.
        QCoreApplication::processEvents();
        if (stopAsked && running) running->RequestStop();
    };
    ModifyJob job(settings, std::move(hooks));
    running = &job;
    job.Report().SetListener([&printer](const ItemOutcome& outcome) { printer.Item(outcome); });
    StopSignal stop([&stopAsked] { stopAsked = true; });
    // --wildcard-search picks the listing mode; without it, the FileSystemObject mode is used.
    job.Run(folder, context.args.Has("--wildcard-search") ? ListingMode::WildcardSearch
                                                          : ListingMode::FileSystemObject);
    StopImageCodecs();
    printer.Finish(job.CompletionLine());
    // The status comes from whether Ctrl-C was received and from the report's count of failed
    // items.
    return ExitStatusFor(stop.Received(), job.Report().Count(ItemState::Failed));
}

} // namespace tuji
