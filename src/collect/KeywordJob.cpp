/*
 * Runs a keyword collection on the window's thread. Run reads the page's inputs once, prepares the
 * request and the title regex, then calls RunKeyword for each keyword. RunKeyword hands closures
 * to RunResultPaging: they fetch each page, list each hit in both the view and rows_, and at the
 * end of each page either pause (address-only mode) or call StartDownloads. StartDownloads gives
 * new rows to worker threads through state_, where KeywordDownload saves the image and posts the
 * row's outcome back. View rows and rows_ share their indices, and savedFiles is moved into
 * totalSaved_ at each keyword and at the end.
 */
#include "collect/KeywordJob.h"

#include "app/Paths.h"
#include "app/Wait.h"
#include "collect/ImageDownload.h"
#include "collect/ResultPaging.h"
#include "collect/SearchQuery.h"
#include "collect/SearchResults.h"
#include "regex/RegexObject.h"
#include "text/Chars.h"
#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/HttpRequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <climits>

namespace tuji {

namespace {

// Row state icons (the list view's pictures): done, failed, queued, downloading.
constexpr int kIconDone = 0;
constexpr int kIconFailed = 1;
constexpr int kIconQueued = 2;
constexpr int kIconDownloading = 3;

// Beyond this many rows the job lets every download finish before the next
// page, so that page can start with an empty list.
constexpr int kRowsBeforeDraining = 5000;

bool EndsWithSeparator(std::string_view path) {
    return EndsWithText(path, "/") || EndsWithText(path, "\\");
}

// Adds the platform separator only when the path ends in neither "/" nor "\\", so a folder with
// either ending is left as it is.
std::string FolderOf(std::string_view path) {
    std::string out(path);
    if (!EndsWithSeparator(out)) out += PathSeparator();
    return out;
}

// A full-width digit (GBK A3 B0 .. A3 B9) as its value, or -1.
int WideDigit(std::string_view text, size_t i) {
    // Both bytes must be present: a lead 0xA3 as the last byte, or a second byte outside B0..B9,
    // gives -1, while A3 B7 gives 7.
    if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != 0xA3) return -1;
    int d = static_cast<unsigned char>(text[i + 1]) - 0xB0;
    return d >= 0 && d <= 9 ? d : -1;
}

} // namespace

std::vector<std::string> SplitKeywords(std::string_view list) {
    // Turning "|" into "\r\n" lets one split handle both separators: "a|b\r\nc" gives a, b, c.
    std::string text = ReplaceText(list, "|", "\r\n");
    return SplitText(text, "\r\n");
}

// Skips blanks (space, tab or the double-byte blank A1 A1), takes an optional ASCII or full-width
// sign, then reads ASCII and full-width digits in any mix up to the first other character: "
// 12abc" gives 12.
int ParseMaximum(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
        } else if (text.substr(i, 2) == "\xA1\xA1") {
            i += 2;
        } else {
            break;
        }
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    } else if (text.substr(i, 2) == "\xA3\xAB" || text.substr(i, 2) == "\xA3\xAD") {
        negative = text.substr(i, 2) == "\xA3\xAD";
        i += 2;
    }
    long long value = 0;
    while (i < text.size()) {
        int d = -1;
        size_t n = 1;
        if (text[i] >= '0' && text[i] <= '9') {
            d = text[i] - '0';
        } else if ((d = WideDigit(text, i)) >= 0) {
            n = 2;
        } else {
            break;
        }
        // Clamping at every digit keeps the sum from overflowing: "99999999999" stops at INT_MAX,
        // and with a leading "-" gives -INT_MAX.
        value = std::min<long long>(value * 10 + d, INT_MAX);
        i += n;
    }
    // A negative result acts like 0 in RunResultPaging, which limits hits only when maximum is
    // above 0.
    return static_cast<int>(negative ? -value : value);
}

std::string DefaultKeywordFolder() {
    return JoinPath(ProgramFolder(), T("关键词目录"));
}

std::string KeywordSaveRoot(std::string_view folderText) {
    // A relative folder text is not joined to anything; the default folder replaces it entirely.
    if (IsAbsolutePath(folderText)) return FolderOf(folderText);
    return FolderOf(DefaultKeywordFolder());
}

std::string KeywordSummary(int keywords, bool addressOnly, int count, int identical, int failed) {
    std::string text = T("处理完成，共 ") + NumberText(keywords) + T(" 个关键词，");
    // Address-only mode returns early, so its text leaves out the identical and failed counts.
    if (addressOnly) return text + T("成功保存 ") + NumberText(count) + T(" 张图片地址");
    return text + T("成功下载 ") + NumberText(count) + T(" 张图片，相同图片 ") +
           NumberText(identical) + T(" 张，下载失败 ") + NumberText(failed) + T(" 张");
}

KeywordJob::KeywordJob(KeywordView& view) : view_(view) {
    // The lambda reads the thread-count box each time state_ asks, so changing the box mid-job
    // changes how many workers may run.
    state_.SetSlotLimitSource([this] { return SlotLimitFromIndex(view_.ThreadCountIndex()); });
}

KeywordJob::~KeywordJob() = default;

void KeywordJob::OnStartClicked() {
    // Run keeps processing window events, so a second click lands here while running_ is true and
    // only sets the stop flag that Run, RunKeyword and StartDownloads check.
    if (running_) {
        view_.SetStartCaption(T("正在停止.."));
        state_.stopRequested = 1;
        return;
    }
    Run();
}

void KeywordJob::Run() {
    KeywordInputs inputs = view_.Inputs();
    std::vector<std::string> keywords = SplitKeywords(inputs.keywordList);
    // An empty list starts nothing and shows no message; running_ stays false.
    if (keywords.empty()) return;

    // Set before anything can process events, so every click from here on becomes a stop request
    // instead of a second Run.
    running_ = true;
    view_.SetStartCaption(T("停止采集"));
    std::string root = KeywordSaveRoot(inputs.saveFolderText);
    state_.BeginJob(root);
    report_.Clear();
    totalSaved_ = 0;
    CreateMissingFolders(root);
    int maximum = ParseMaximum(inputs.maximumText);
    searchService_ =
        inputs.searchService.empty() ? std::string(kDefaultSearchService) : inputs.searchService;
    // The request object outlives the job and is reused by the next one.
    if (!request_) request_ = std::make_unique<HttpRequest>();
    // A stop ends the page's own search request at once, not after its wait.
    if (auto component = request_->RequestObject()) component->SetAbortFlag(&state_.stopRequested);
    regex_ = std::make_unique<RegexObject>();
    PrepareTitleCleaner(*regex_);
    // The mode was read once into inputs, so the box stays disabled until the job ends to keep the
    // two matching.
    view_.SetAddressOnlyBoxEnabled(false);
    // Makes the first StartDownloads begin at row 0.
    lastStartedRow_ = -1;

    for (size_t k = 0; k < keywords.size() && !state_.stopRequested; ++k) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        RunKeyword(keywords[k], root, maximum, inputs.addressOnly);
        // In address-only mode keywords are spaced 4 seconds apart, with no wait after the last
        // one; a stop ends the wait early.
        if (k + 1 < keywords.size() && inputs.addressOnly)
            WaitWithEvents(4000, &state_.stopRequested);
    }

    // Workers must finish first, or their late saves and failures would be missing from the
    // summary and the report.
    state_.WaitForAllWorkers();
    // exchange(0) reads and zeroes the shared counter in one step, so a save is never added twice.
    totalSaved_ += state_.savedFiles.exchange(0);
    view_.SetAddressOnlyBoxEnabled(true);
    // Address-only: the addresses that reached their files, not every hit.
    long long count = inputs.addressOnly ? report_.Count(ItemState::Saved) : totalSaved_;
    // A job cut short by the closing window ends without a word.
    if (!RequestComponent::TransfersAborted()) {
        // The count is clamped to INT_MAX to fit KeywordSummary's int parameter.
        view_.ShowCompletion(KeywordSummary(static_cast<int>(keywords.size()), inputs.addressOnly,
                                            static_cast<int>(std::min<long long>(count, INT_MAX)),
                                            report_.Count(ItemState::Identical),
                                            report_.Count(ItemState::Failed)));
        view_.OfferFailures(report_);
    }
    view_.ClearRows();
    rows_.clear();
    view_.SetFirstColumnTitle(T("存放位置"));
    view_.SetStartCaption(T("开始采集"));
    regex_.reset();
    // Cleared last, after the list and captions are reset; KeywordDownload's caption posts check
    // this flag.
    running_ = false;
}

int KeywordJob::RunKeyword(const std::string& keyword, const std::string& root, int maximum,
                           bool addressOnly) {
    currentKeyword_.Set(keyword);
    // The row label uses the keyword as typed, while the file itself uses its path-safe form.
    const std::string fileLabel = keyword + ".txt";
    QFile addressFile;
    if (addressOnly) {
        // When the name is a link or opening fails, the file stays closed, and every hit of this
        // keyword is then listed and reported as failed.
        addressFile.setFileName(FsPath(root + FitFileName(SafePathSegment(keyword) + ".txt")));
        // Never through a link; unbuffered, so a line the disk refuses fails
        // at its own write instead of passing as written.
        if (QFileInfo(addressFile.fileName()).isSymLink() ||
            !addressFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            addressFile.close();
    }
    // Workers may be adding to the count at this moment.
    totalSaved_ += state_.savedFiles.exchange(0);

    // Counts the hits of this keyword only. It feeds the address-only caption and the return
    // value, which Run does not use.
    int taken = 0;
    PagingSteps steps;
    steps.fetchPage = [&](int offset) {
        // Page numbers start at 1: offset 0 shows page 1 and offset kHitsPerPage shows page 2.
        // Choices are read anew for each page, so filter changes apply from the next page.
        view_.SetFirstColumnTitle(T("存放位置 (") + keyword + T(" 第 ") +
                                  NumberText(offset / kHitsPerPage + 1) + T(" 页)"));
        SearchChoices c = view_.Choices();
        std::string address = BuildSearchAddress(searchService_, keyword, c.typeIndex, c.colourItem,
                                                 c.sizeIndex, offset);
        return FetchResultPage(*request_, address, &state_.stopRequested);
    };
    steps.pageFetched = [&](int) {
        // The list is cleared only when no worker runs, because workers post updates by row index.
        // Resetting lastStartedRow_ to -1 matches rows_ restarting at 0. Otherwise the rows keep
        // growing across pages.
        if (!state_.NoWorkerRunning()) return;
        lastStartedRow_ = -1;
        view_.ClearRows();
        rows_.clear();
    };
    steps.takeHit = [&](const std::string& hit) {
        // The keyword travels with the hit, so the worker saves into this keyword's folder even
        // after the job has moved on.
        Hit h{ItemImageAddress(hit), ItemTitle(hit, *regex_), keyword};
        if (addressOnly) {
            // Each address is an item of its own: written into its keyword's
            // file, or failed with the file.
            const std::string line = h.address + "\r\n";
            // A write counts only when every byte of the line went out.
            const bool written = addressFile.isOpen() &&
                                 addressFile.write(line.data(), static_cast<qint64>(line.size())) ==
                                     static_cast<qint64>(line.size());
            view_.AppendRow(written ? kIconDone : kIconFailed, fileLabel, h.address, h.title);
            if (written)
                report_.Add(ItemState::Saved, h.address, TextFromFsPath(addressFile.fileName()));
            else
                report_.Add(ItemState::Failed, h.address, ReasonWriteFailed());
        } else {
            view_.AppendRow(kIconQueued, T("下载排队中.."), h.address, h.title);
        }
        // Pushed right after AppendRow, so each row's view index and rows_ index stay equal.
        rows_.push_back(std::move(h));
        ++taken;
    };
    steps.pageDone = [&](int, int hitsOnPage) {
        // A page with no hits starts nothing; RunResultPaging waits and then asks for that page
        // again.
        if (hitsOnPage == 0) return;
        if (addressOnly) {
            if (!state_.stopRequested)
                view_.SetStartCaption(T("停止采集 (") + keyword + T(" 已保存 ") +
                                      NumberText(taken) + T(" 张图片地址)"));
            // Pages in address-only mode are spaced 2 seconds apart; a stop ends the wait early.
            WaitWithEvents(2000, &state_.stopRequested);
        } else {
            // The index of the last listed row; StartDownloads starts every row after
            // lastStartedRow_ up to this one.
            StartDownloads(static_cast<int>(rows_.size()) - 1);
        }
    };
    RunResultPaging(steps, maximum, state_.stopRequested);
    return taken;
}

void KeywordJob::StartDownloads(int lastRow) {
    for (int row = lastStartedRow_ + 1; row <= lastRow; ++row) {
        if (state_.stopRequested) break;
        state_.WaitForFreeSlot();
        // Checked again after the slot wait, since a stop may be requested while it waits.
        if (state_.stopRequested) break;
        // The worker gets its own copies: the row list grows meanwhile.
        Hit hit = rows_[size_t(row)];
        state_.StartWorker([this, hit](int r) { KeywordDownload(r, hit); }, row);
        // Advanced only after a worker has started, so rows skipped by a stop stay unstarted.
        lastStartedRow_ = row;
    }
    // Returns once fewer workers run than the slot limit allows. Past 5000 listed rows it also
    // waits until no worker runs, so the next page's pageFetched can clear the list. For example,
    // with 5001 rows and 3 workers running, it waits until the count reaches 0.
    state_.WaitWhile([this] {
        int running = state_.runningWorkers.load();
        return running >= state_.SlotLimit() ||
               (static_cast<int>(rows_.size()) > kRowsBeforeDraining && running >= 1);
    });
}

// On a worker thread: everything it shows goes through PostToUi.
void KeywordJob::KeywordDownload(int row, const Hit& hit) {
    const std::string& address = hit.address;
    state_.PostToUi([this, row] {
        view_.SetRowState(row, kIconDownloading, T("正在下载中.."));
        view_.ScrollToRow(row);
    });
    // The image goes into its own keyword's folder, also when it arrives
    // after the job has moved on; the caption follows the current keyword.
    std::string keywordFolder = SafePathSegment(hit.keyword);
    std::string folder = state_.saveFolder.Get();
    if (!keywordFolder.empty()) folder += keywordFolder + PathSeparator();
    DownloadedImage image = DownloadImage(address, folder);

    int icon = kIconDone;
    std::string state;
    std::string samePath;
    std::string path;
    // A path is chosen only for a body that arrived. ChooseSavePath returns an empty path with
    // samePath set when an identical file is already there.
    if (image.ok())
        path = ChooseSavePath(folder, address, image, namingMode_.load(), hit.title, &samePath);
    // The path relative to the keyword folder, as the row shows it; empty when no path was chosen.
    std::string shown = ReplaceText(path, folder, "");
    if (!image.ok()) {
        // The reason stands where the planned file name stood: no name was
        // planned for a body that never came.
        icon = kIconFailed;
        state = T("下载图片失败！") + image.failure();
        report_.Add(ItemState::Failed, address, image.failure());
    } else if (path.empty()) {
        // An empty samePath means no path could be chosen at all, such as when no free numbered
        // name was found.
        if (samePath.empty()) {
            icon = kIconFailed;
            state = T("下载图片失败！") + ReasonWriteFailed();
            report_.Add(ItemState::Failed, address, ReasonWriteFailed());
        } else {
            state = T("存在相同图片！");
            report_.Add(ItemState::Identical, address, samePath);
        }
    } else {
        // Another worker may take the name in the meantime; SaveImageNoReplace then moves on to a
        // numbered name, so the shown text follows saved.path.
        SaveResult saved = SaveImageNoReplace(path, image);
        shown = ReplaceText(saved.path, folder, "");
        if (saved.status == SaveStatus::Saved) {
            report_.Add(ItemState::Saved, address, saved.path);
            // fetch_add returns the value before this save, so the first save after the counter
            // was drained shows 1. The counter is drained at each keyword's start, so the caption
            // counts about one keyword's saves.
            int n = state_.savedFiles.fetch_add(1) + 1;
            std::string caption = T("停止采集 (") + currentKeyword_.Get() + T(" 已采集 ") +
                                  NumberText(n) + T(" 张图片)");
            // running_ is read on the window's thread when the post runs, so a caption delivered
            // after the job has ended leaves the idle caption alone.
            state_.PostToUi([this, caption] {
                // A stop request keeps its caption until the job ends.
                if (!state_.stopRequested && running_) view_.SetStartCaption(caption);
            });
            state = shown;
        } else if (saved.status == SaveStatus::AlreadyThere) {
            state = T("存在相同图片！");
            report_.Add(ItemState::Identical, address, saved.path);
        } else {
            icon = kIconFailed;
            state = shown;
            report_.Add(ItemState::Failed, address, ReasonWriteFailed());
        }
    }
    // Icon and state are captured by value, since the worker's locals are gone before the window
    // thread runs the update.
    state_.PostToUi([this, row, icon, state] { view_.SetRowState(row, icon, state); });
}

} // namespace tuji
