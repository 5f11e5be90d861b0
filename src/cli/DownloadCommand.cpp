// tuji download [LIST_FILE|-]: the batch download page's job.

#include "app/Paths.h"
#include "cli/Commands.h"
#include "cli/PageSettings.h"
#include "cli/StopSignal.h"
#include "download/BatchDownloadJob.h"
#include "fs/Files.h"
#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/RequestComponent.h"

#include <QFile>
#include <iostream>
#include <iterator>

namespace tuji {

namespace {

// A list read from a file or standard input: UTF-8 as most tools write it,
// else taken as the program's own encoding (a list saved by the Windows
// program).
std::string ListText(std::string bytes) {
    if (IsValidUtf8(bytes)) return Utf8ToTextLenient(bytes);
    return bytes;
}

} // namespace

std::vector<OptionSpec> DownloadOptions() {
    return {{"--output", true, "-o"}, {"--threads", true, "-j"}, {"--naming", true}};
}

int RunDownload(RunContext& context) {
    BatchPageValues page = ReadBatchPage(context.settings);
    const auto& words = context.args.Words();
    if (words.size() > 1) return UsageFailure(context.command, "只能给一个地址列表文件");

    std::string list = page.addressList;
    if (!words.empty()) {
        std::string bytes;
        if (words[0] == "-") {
            bytes.assign(std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>());
        } else if (!ReadFileBytes(ProgramText(words[0]), bytes)) {
            return UsageFailure(context.command, "读不到地址列表文件：" + words[0]);
        }
        list = ListText(std::move(bytes));
    }
    std::string folder = page.saveFolderText;
    if (auto output = TextOption(context, "--output")) {
        folder = AbsolutePath(*output);
        // The job falls back to its default folder for a box that names no
        // folder; a folder asked for on the command line is made instead.
        if (!PathIsFolder(folder) && !CreateMissingFolders(folder + "/"))
            return UsageFailure(context.command,
                                "无法创建保存目录：" + *context.args.Value("--output"));
    }
    int threadIndex = page.threadIndex;
    if (auto index = ThreadIndexOption(context)) threadIndex = *index;
    int naming = page.namingMode;
    if (auto mode = NamingOption(context, false)) naming = *mode;
    if (!context.usageError.empty()) return UsageFailure(context.command, context.usageError);

    if (StopWasRequested()) return kExitStopped; // before anything started
    BatchDownloadJob job;
    job.SetNamingMode(naming);
    job.State().SetSlotLimitSource([threadIndex] { return SlotLimitFromIndex(threadIndex); });
    ItemPrinter& printer = *context.printer;
    job.Report().SetListener([&printer](const ItemOutcome& outcome) { printer.Item(outcome); });
    // As when the window closes: no further line starts, and the running
    // transfers end at once (their temporary files go with them).
    StopSignal stop(
        [&job] {
            job.RequestStop();
            RequestComponent::AbortAllTransfers();
        },
        &job.State().stopRequested);

    BatchDownloadJob::Hooks hooks;
    hooks.progress = [&printer](int n, int i, const std::string& line) {
        printer.Status("(" + NumberText(n) + ":" + NumberText(i) + ") " + line);
    };
    const auto result = job.Run(list, folder, hooks);
    if (!result) {
        printer.Finish(T("地址列表是空的，没有可下载的地址"));
        return ExitStatusFor(stop.Received(), 0);
    }
    printer.Finish(BatchDownloadSummary(*result));
    return ExitStatusFor(stop.Received(), job.Report().Count(ItemState::Failed));
}

} // namespace tuji
