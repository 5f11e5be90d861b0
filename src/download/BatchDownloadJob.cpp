/*
 * Runs one batch download: Run splits the list, prepares the folder and starts BatchDownloadWorker
 * for each line through DownloadJobState, then totals the outcomes. The workers share the job's
 * state, naming mode and report; every worker given a valid line number adds exactly one report
 * entry. Saved images are counted through the state's counter, identical and failed lines through
 * the report.
 */
#include "download/BatchDownloadJob.h"

#include "app/Paths.h"
#include "collect/ImageDownload.h"
#include "collect/SavePath.h"
#include "download/AddressList.h"
#include "fs/Files.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCoreApplication>

namespace tuji {

std::string BatchDownloadSummary(const BatchDownloadResult& result) {
    return T("处理完成，共 ") + NumberText(result.addresses) + T(" 个地址，成功下载 ") +
           NumberText(result.saved) + T(" 个，相同图片 ") + NumberText(result.identical) +
           T(" 个，下载失败 ") + NumberText(result.failed) + T(" 个");
}

std::string DefaultBatchFolder() {
    return JoinPath(ProgramFolder(), T("图片目录"));
}

std::string BatchSaveFolder(std::string_view folderText) {
    // A folder typed but not there yet is made, as the keyword page does;
    // the hint text names no folder.
    std::string folder = PathIsFolder(folderText) || IsAbsolutePath(folderText)
                             ? std::string(folderText)
                             : DefaultBatchFolder();
    // A typed "\" counts as a separator, so "D:\x\" already ends with one.
    if (!EndsWithText(folder, PathSeparator()) && !EndsWithText(folder, "\\"))
        folder += PathSeparator();
    return folder;
}

void BatchDownloadWorker(const std::vector<std::string>& lines, int i, DownloadJobState& state,
                         const std::atomic<int>& namingMode, JobReport& report) {
    // Line numbers are 1-based, matching the range Run starts; one outside the list does nothing
    // and reports nothing.
    if (i < 1 || size_t(i) > lines.size()) return;
    const std::string& line = lines[size_t(i) - 1];
    std::string address = AddressOfLine(line);
    // No retry can turn a non-address into an image: it fails at once.
    if (!IsWebAddress(address)) {
        // A blank line has no text to name it, so it is reported as "第 i 行" with the reason 空行;
        // otherwise the line as typed is named.
        std::string source = address.empty() ? T("第 ") + NumberText(i) + T(" 行") : line;
        report.Add(ItemState::Failed, source, address.empty() ? T("空行") : ReasonNotAddress());
        return;
    }
    const std::string folder = state.saveFolder.Get();
    DownloadedImage image = DownloadImage(address, folder);
    if (!image.ok()) {
        report.Add(ItemState::Failed, address, image.failure());
        return;
    }
    std::string samePath;
    // The naming mode is read only now, after the download, so a radio change during the job
    // reaches this save; samePath is filled when a file with these bytes is already there.
    std::string path = ChooseSavePath(folder, address, image, namingMode.load(), {}, &samePath);
    if (path.empty()) {
        // An empty path with no identical file means no path could be chosen, which counts as a
        // write failure.
        if (samePath.empty())
            report.Add(ItemState::Failed, address, ReasonWriteFailed());
        else
            report.Add(ItemState::Identical, address, samePath);
        return;
    }
    // Another worker may have written the same bytes under this name since the path was chosen;
    // that comes back as AlreadyThere.
    SaveResult saved = SaveImageNoReplace(std::move(path), image);
    switch (saved.status) {
    case SaveStatus::Saved:
        state.savedFiles.fetch_add(1);
        report.Add(ItemState::Saved, address, saved.path);
        break;
    case SaveStatus::AlreadyThere:
        report.Add(ItemState::Identical, address, saved.path);
        break;
    case SaveStatus::Failed:
        report.Add(ItemState::Failed, address, ReasonWriteFailed());
        break;
    }
}

std::optional<BatchDownloadResult>
BatchDownloadJob::Run(std::string_view listText, std::string_view folderText, const Hooks& hooks) {
    // Workers get the list through their own reference: it stays fixed for
    // them even when the next job has started.
    auto lines = std::make_shared<const std::vector<std::string>>(SplitAddressList(listText));
    // An empty list changes nothing: the running flag, the report and the state stay as the last
    // job left them.
    if (lines->empty()) return std::nullopt;
    const int n = int(lines->size());

    running_ = true;
    std::string folder = BatchSaveFolder(folderText);
    CreateMissingFolders(folder);
    report_.Clear();
    state_.BeginJob(folder);
    if (hooks.started) hooks.started(n);

    // The lambda holds its own reference to the shared list, which keeps the lines alive for every
    // worker.
    auto routine = [this, lines](int i) {
        BatchDownloadWorker(*lines, i, state_, namingMode_, report_);
    };
    auto beforeStart = [&](int i) {
        // This runs on the user-interface thread before each line starts, so window events, a stop
        // click among them, are handled between starts.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (hooks.progress) hooks.progress(n, i, (*lines)[size_t(i) - 1]);
    };
    state_.StartThenWait(1, n, routine, beforeStart);
    // Waiting for every worker before reading the counters makes the totals include the last
    // running lines.
    state_.WaitForAllWorkers();

    running_ = false;
    // addresses is the line count even after a stop; saved comes from the state's counter, the
    // other two from the report.
    return BatchDownloadResult{n, state_.savedFiles.load(), report_.Count(ItemState::Identical),
                               report_.Count(ItemState::Failed)};
}

} // namespace tuji
