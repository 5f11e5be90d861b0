/*
 * Runs a rehosting job from the view's inputs. It lists the articles, and for each one scans its
 * image references and shows them as rows. Workers then download and save every image, and the
 * article is written to the results folder with the saved references rewritten. The workers share
 * entries_, images_, article_, rewrites_, report_ and the counters with the UI thread. rewrites_
 * is cleared and images_ opened before they start, and the article is written only after
 * WaitForAllWorkers returns.
 */
#include "rehost/RehostJob.h"

#include "app/Md5.h"
#include "app/Paths.h"
#include "collect/ImageDownload.h"
#include "fs/Files.h"
#include "fs/FolderListing.h"
#include "rehost/ReferenceRules.h"
#include "rehost/RehostPaths.h"
#include "rehost/ResultFiles.h"
#include "rehost/ScanArticle.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCoreApplication>

namespace tuji {

namespace {

std::string IdleCaption() {
    return T("开始转存");
}

std::string ResultsFolderName() {
    return T("转存结果");
}

} // namespace

std::vector<std::string> ListArticles(std::string_view articleFolder, std::string_view filter,
                                      ListingMethod method) {
    std::vector<std::string> articles;
    if (method == ListingMethod::Walk)
        ListFolderEntries(articleFolder, filter, articles, false, false);
    else
        SearchFolderEntries(articleFolder, filter, articles, false, false);
    return articles;
}

RehostJob::RehostJob(RehostView& view) : view_(view), caption_(IdleCaption()) {
    // The slot limit is a callback that reads the view's thread count index whenever it is called,
    // not a value fixed here.
    state_.SetSlotLimitSource([this] { return SlotLimitFromIndex(view_.ThreadCountIndex()); });
}

RehostJob::~RehostJob() = default;

void RehostJob::SetCaption(const std::string& caption) {
    caption_ = caption;
    view_.SetStartCaption(caption_);
}

void RehostJob::StartOrStopRehosting(ListingMethod method) {
    // While running, a call only raises the stop flag; Run checks it before each article.
    if (running_) {
        SetCaption(T("正在停止中.."));
        state_.stopRequested = 1;
        return;
    }
    // Running from here on: the listing of a large folder keeps the window
    // alive, and a second press meanwhile must stop this job, not start
    // another one inside it.
    running_ = true;
    state_.stopRequested = 0;
    SetCaption(T("停止转存"));
    RehostInputs inputs = view_.Inputs();
    std::vector<std::string> articles = ListArticles(inputs.articleFolder, inputs.filter, method);
    std::string problem;
    // A stop during the listing ends the job without a message.
    if (!state_.stopRequested) {
        if (articles.empty())
            problem = T("在这个目录下‘") + inputs.articleFolder + T("’找不到‘") + inputs.filter +
                      T("’类型的文件！");
        else
            problem = ImageFolderProblem(inputs.imageFolder);
    }
    // Both exits reset running_ and the caption themselves, because Run, which does that
    // otherwise, is never reached.
    if (state_.stopRequested || !problem.empty()) {
        running_ = false;
        SetCaption(IdleCaption());
        if (!problem.empty()) view_.ShowPlainMessage(problem);
        return;
    }
    Run(inputs, articles);
}

void RehostJob::Run(const RehostInputs& inputs, const std::vector<std::string>& articles) {
    const int n = static_cast<int>(articles.size());
    view_.SetRunning(true, n);

    articleFolder_ = inputs.articleFolder;
    imageFolder_ = inputs.imageFolder;
    oldDomain_ = inputs.oldDomain;
    newDomain_ = inputs.newDomain;
    resultsFolder_ = ResultsFolder(inputs.articleFolder);
    // Reset per job, not per article, so CompletionText sums over all articles.
    report_.Clear();
    articlesWritten_ = articlesFailed_ = referencesExcluded_ = relativeWithoutDomain_ = 0;
    imagesSaved_ = 0;
    referencesFailed_ = 0;
    state_.BeginJob(resultsFolder_);
    // One scanner, built from the excluded addresses, serves every article.
    ArticleScanner scanner(inputs.excluded);

    // i counts from 1, so the third of twelve articles shows "(12:3)" before its name.
    for (int i = 1; i <= n; ++i) {
        // A stop lets the current article finish and be written.
        if (state_.stopRequested) break;
        const std::string& path = articles[static_cast<size_t>(i - 1)];
        view_.SetProgress(i, "(" + NumberText(n) + ":" + NumberText(i) + ")" +
                                 PathBaseName(path, PathForm::File));
        RehostArticle(path, scanner);
    }

    view_.SetRunning(false, n);
    SetCaption(IdleCaption());
    // The rows of the last article stay, so its failures can be read; every
    // article's are in the report.
    entries_.clear();
    images_.reset();
    running_ = false;
    if (view_.AskPlainQuestion(CompletionText())) view_.OpenFolder(resultsFolder_);
    view_.OfferFailures(report_);
}

std::string RehostJob::CompletionText() const {
    std::string text = T("转存完成。写入 ") + NumberText(articlesWritten_) + T(" 篇文章");
    // Each optional clause appears only for a nonzero count.
    if (articlesFailed_ > 0) text += T("（") + NumberText(articlesFailed_) + T(" 篇未能写入）");
    text += T("，转存 ") + NumberText(imagesSaved_) + T(" 张图片，失败 ") +
            NumberText(referencesFailed_) + T(" 个图片地址，排除 ") +
            NumberText(referencesExcluded_) + T(" 个图片地址。");
    if (relativeWithoutDomain_ > 0)
        text += T("另有 ") + NumberText(relativeWithoutDomain_) +
                T(" 个相对地址因相对旧域为空未转存。");
    return text + T("\r\n转存结果保存在这个目录：") + resultsFolder_ +
           T("\r\n\r\n请问是否打开它？");
}

void RehostJob::RehostArticle(const std::string& path, ArticleScanner& scanner) {
    // Bytes as they are, in whatever encoding: only the references are
    // replaced, everything else is written back untouched (also what follows
    // a zero byte, which the scan does not read).
    std::string article;
    view_.ClearRows();
    // An unreadable article counts as failed and leaves article_ unchanged; its rows are already
    // cleared.
    if (!ReadFileBytes(path, article)) {
        ++articlesFailed_;
        report_.Add(ItemState::Failed, path, T("无法读取文章"));
        return;
    }
    // The scan stops at the first zero byte, but its places are offsets into the same bytes, so
    // they hold for the full article given to ApplyTo.
    ArticleQueue queue = scanner.ScanArticle(TextBeforeZero(article), oldDomain_);
    article_ = path;
    // Only exclusions and relative references without an old domain are counted and reported here.
    for (const DroppedReference& d : queue.dropped) {
        if (d.reason == DropReason::Excluded) {
            ++referencesExcluded_;
            report_.Add(ItemState::Excluded, path + "\t" + d.shownAddress, T("符合排除地址"));
        } else if (d.reason == DropReason::RelativeWithoutOldDomain) {
            ++relativeWithoutDomain_;
            report_.Add(ItemState::Excluded, path + "\t" + d.shownAddress,
                        T("相对地址，相对旧域为空"));
        }
    }

    entries_ = std::move(queue.entries);
    for (const QueueEntry& entry : entries_) {
        view_.AddRow(entry, kIconQueued, T("队列中.."));
        // Events are handled after each row, so the window stays responsive while a long queue
        // fills.
        QCoreApplication::processEvents();
    }

    // Cleared before any worker runs, so the previous article's rewrites cannot reach this one.
    rewrites_.Clear();
    if (!entries_.empty()) {
        // Opened (and made) here, once, before the workers, which all save
        // into it; a link on the way fails every reference of the article
        // before anything is fetched.
        images_ = std::make_unique<ResultFolder>(articleFolder_, ResultsFolderName() + "/" +
                                                                     ImageFolderPath(imageFolder_));
        // Without a usable folder, every row fails on this thread and no worker starts; the
        // article is then written unchanged.
        if (!images_->valid()) {
            for (int row = 0; row < static_cast<int>(entries_.size()); ++row)
                FailReference(row, T("保存失败 ") + imageFolder_,
                              T("保存失败：") + images_->Problem(), false);
        } else {
            state_.StartThenWait(0, static_cast<int>(entries_.size()) - 1,
                                 [this](int row) { RehostWorker(row); });
        }
    }
    // Writing must not begin while a worker could still add a rewrite.
    state_.WaitForAllWorkers();

    ResultFolder results(articleFolder_, ResultsFolderName());
    std::string problem;
    const std::string name = PathFileName(path, PathForm::File);
    // With nothing recorded, ApplyTo returns the article as read, so it is still written.
    if (results.Replace(name, rewrites_.ApplyTo(article, queue.places), &problem) ==
        ResultWrite::Written) {
        ++articlesWritten_;
        report_.Add(ItemState::Saved, path, resultsFolder_ + name);
    } else {
        ++articlesFailed_;
        report_.Add(ItemState::Failed, path, T("文章写入失败：") + problem);
    }
}

void RehostJob::FailReference(int row, const std::string& status, const std::string& reason,
                              bool onWorker) {
    const QueueEntry& entry = entries_[static_cast<size_t>(row)];
    ++referencesFailed_;
    report_.Add(ItemState::Failed, article_ + "\t" + entry.shownAddress, reason);
    // From a worker, the row change is posted to the UI thread; on the UI thread it is made at
    // once.
    if (onWorker)
        state_.PostToUi([this, row, status] { view_.SetRow(row, kIconFailed, status); });
    else
        view_.SetRow(row, kIconFailed, status);
}

void RehostJob::RehostWorker(int row) {
    const QueueEntry& entry = entries_[static_cast<size_t>(row)];
    state_.PostToUi([this, row, status = T("正在下载到 ") + imageFolder_] {
        view_.ScrollToRow(row);
        view_.SetRow(row, kIconDownloading, status);
    });

    std::string name;
    std::string problem;
    ResultWrite written = ResultWrite::Failed;
    // With downloader_ set, the whole body comes back in memory; otherwise it streams to disk.
    if (downloader_) {
        std::string bytes = downloader_(entry.fetchAddress);
        // An SVG picture may carry a <title> of its own.
        if (bytes.empty() || (!IsSvgImage(bytes) && IsFailedDownload(bytes))) {
            // An empty body is a failed download; a non-empty body judged a failure page is
            // reported as not an image.
            FailReference(row, T("下载失败 "),
                          bytes.empty() ? ReasonFailed() : T("下载失败：") + ReasonNotImage(),
                          true);
            return;
        }
        // The name is ShortHash of the body plus an extension chosen from the bytes and the
        // download address.
        name = ShortHash(bytes) + "." + SavedImageExtension(bytes, entry.downloadAddress);
        written = images_->WriteNew(name, bytes, &problem);
    } else {
        // The body streams into a temporary file beside its final place.
        DownloadedImage image = DownloadImage(entry.fetchAddress, images_->Path());
        if (!image.ok()) {
            // A body that had nowhere to go is a failed save, not a failed
            // download.
            const bool unsaved = image.failure() == ReasonWriteFailed();
            FailReference(row, unsaved ? T("保存失败 ") : T("下载失败 "),
                          (unsaved ? T("保存失败：") : T("下载失败：")) + image.failure(), true);
            return;
        }
        // The first bytes tell the type; the body itself stays on disk.
        name =
            image.ShortName() + "." + SavedImageExtension(image.Head(4096), entry.downloadAddress);
        // Adopt gets SaveAs to place the streamed body and SameAs to compare it with an existing
        // file. Any result other than Written or Failed is reported as Identical below.
        written = images_->Adopt(
            name, [&image](const std::string& path) { return image.SaveAs(path); },
            [&image](const std::string& path) { return image.SameAs(path); }, &problem);
    }
    const std::string relative = SavedRelativePath(imageFolder_, name);
    if (written == ResultWrite::Failed) {
        // The reference keeps pointing to the original rather than to a
        // file that is not there.
        FailReference(row, T("保存失败 ") + relative, T("保存失败：") + problem, true);
        return;
    }
    // Identical images count as saved too.
    ++imagesSaved_;
    report_.Add(written == ResultWrite::Written ? ItemState::Saved : ItemState::Identical,
                article_ + "\t" + entry.shownAddress, relative);
    state_.PostToUi([this, row, relative] { view_.SetRow(row, kIconSaved, relative); });
    // Recorded only after a successful save, so a failed reference keeps its original text in the
    // written article.
    RewriteReference(entry.reference, relative);
}

void RehostJob::RewriteReference(const std::string& reference,
                                 const std::string& savedRelativePath) {
    rewrites_.Add(reference, NewImageAddress(savedRelativePath, newDomain_));
}

} // namespace tuji
