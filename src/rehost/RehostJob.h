#pragma once

// The re-hosting job: for each article file of the folder, scan its image
// references, download each remote image on a worker of its own into the
// image folder inside the results folder "转存结果", and write a copy of
// the article whose references point to the downloaded copies.
//
// The job runs on the user-interface thread inside the start button's
// handler and keeps the window alive in its waits (the folder listing
// included); a second press only asks it to stop.
//
// Every reference and every article ends in the job's report: an image
// saved (or found already there with the same bytes), a reference excluded
// or left relative without an old domain, a download or a save that
// failed, an article written or not, each failure with its reason.

#include "app/JobReport.h"
#include "collect/DownloadJob.h"
#include "rehost/ArticleQueue.h"
#include "rehost/ReferenceRewrites.h"
#include "rehost/RehostView.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tuji {

enum class ListingMethod {
    Walk,   // left click: ListFolderEntries
    Search, // right click: SearchFolderEntries
};

// Full paths of the article files of the folder (files only, no subfolders),
// in the order the listing gives them.
std::vector<std::string> ListArticles(std::string_view articleFolder, std::string_view filter,
                                      ListingMethod method);

class RehostJob {
public:
    explicit RehostJob(RehostView& view);
    ~RehostJob();
    RehostJob(const RehostJob&) = delete;
    RehostJob& operator=(const RehostJob&) = delete;

    // The handler of both presses of 按钮开始转存: starts a job when idle
    // (and returns when it has ended), otherwise asks the running job to stop.
    void StartOrStopRehosting(ListingMethod method);

    bool Running() const { return running_; }
    // The caption 按钮开始转存 shows: "开始转存", "停止转存" or "正在停止中..".
    const std::string& Caption() const { return caption_; }
    const std::string& ResultsFolderText() const { return resultsFolder_; }

    // The outcomes of the last run. Sources are program text: the article's
    // path for an article, path + TAB + address for a reference; so the
    // failure list reads "article<TAB>address<TAB>reason".
    JobReport& Report() { return report_; }
    const JobReport& Report() const { return report_; }

    // How a worker gets the bytes of a download address (percent-encoded):
    // DownloadWithRetries unless replaced. Tests route every address to a server of their own
    // with it. Called on worker threads.
    using Downloader = std::function<std::string(const std::string& address)>;
    void SetDownloader(Downloader downloader) { downloader_ = std::move(downloader); }

    // Called by a worker once its image is saved: the reference as written
    // will point to the saved relative path when the article is written.
    void RewriteReference(const std::string& reference, const std::string& savedRelativePath);

private:
    void Run(const RehostInputs& inputs, const std::vector<std::string>& articles);
    void RehostArticle(const std::string& path, class ArticleScanner& scanner);
    void RehostWorker(int row);
    // Counts and lists the failure and shows it in the row (handed over to
    // the user-interface thread when called on a worker).
    void FailReference(int row, const std::string& status, const std::string& reason,
                       bool onWorker);
    void SetCaption(const std::string& caption);
    std::string CompletionText() const;

    RehostView& view_;
    bool running_ = false;
    std::string caption_;

    // Fixed while a job runs; workers read them.
    std::string articleFolder_;
    std::string resultsFolder_;
    std::string imageFolder_;
    std::string newDomain_;
    std::string oldDomain_;
    // The current article, its queue and its image folder; not changed
    // while its workers run.
    std::string article_;
    std::vector<QueueEntry> entries_;
    std::unique_ptr<class ResultFolder> images_;
    ReferenceRewrites rewrites_;
    Downloader downloader_;

    JobReport report_;
    int articlesWritten_ = 0;
    int articlesFailed_ = 0;
    int referencesExcluded_ = 0;
    int relativeWithoutDomain_ = 0;
    std::atomic<int> imagesSaved_{0};
    std::atomic<int> referencesFailed_{0};
    // Last, so it goes first: its destructor waits for the workers, which
    // use the members above.
    DownloadJobState state_;
};

} // namespace tuji
