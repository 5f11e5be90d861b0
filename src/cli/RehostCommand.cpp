// tuji rehost [ARTICLE_FOLDER]: the article re-hosting page's job.

#include "cli/Commands.h"
#include "cli/PageSettings.h"
#include "cli/StopSignal.h"
#include "fs/Files.h"
#include "rehost/RehostJob.h"
#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/RequestComponent.h"

namespace tuji {

namespace {

// The page as the terminal shows it. The job's plain messages are what it
// says instead of starting (no articles, a refused image folder); its
// closing question is answered "no" (no folder is opened).
class TerminalRehostView : public RehostView {
public:
    TerminalRehostView(RehostInputs inputs, int threadIndex, ItemPrinter& printer)
        : inputs_(std::move(inputs)), threadIndex_(threadIndex), printer_(printer) {}

    RehostInputs Inputs() override { return inputs_; }
    int ThreadCountIndex() override { return threadIndex_; }
    void SetStartCaption(const std::string&) override {}
    void SetRunning(bool running, int) override { started_ = started_ || running; }
    void SetProgress(int, const std::string& line) override { printer_.Status(line); }
    void ClearRows() override {}
    void AddRow(const QueueEntry&, int, const std::string&) override {}
    void SetRow(int, int, const std::string&) override {}
    void ScrollToRow(int) override {}
    void ShowPlainMessage(const std::string& text) override { refusal_ = text; }
    bool AskPlainQuestion(const std::string& text) override {
        // "转存完成。…转存结果保存在这个目录：…" on one line, without the
        // question after it.
        const int question = FindLastText(text, "\r\n\r\n");
        completion_ =
            ReplaceText(question > 0 ? MidText(text, 1, question - 1) : text, "\r\n", " ");
        return false;
    }
    void OpenFolder(const std::string&) override {}
    // The failures are lines of their own already.
    void OfferFailures(const JobReport&) override {}

    bool Started() const { return started_; }
    const std::string& Refusal() const { return refusal_; }
    const std::string& Completion() const { return completion_; }

private:
    RehostInputs inputs_;
    int threadIndex_;
    ItemPrinter& printer_;
    bool started_ = false;
    std::string refusal_, completion_;
};

} // namespace

std::vector<OptionSpec> RehostOptions() {
    return {{"--threads", true, "-j"},   {"--filter", true},     {"--image-folder", true},
            {"--old-domain", true},      {"--new-domain", true}, {"--exclude", true},
            {"--wildcard-search", false}};
}

int RunRehost(RunContext& context) {
    RehostPageValues page = ReadRehostPage(context.settings);
    const auto& words = context.args.Words();
    if (words.size() > 1) return UsageFailure(context.command, "只能给一个文章目录");

    RehostInputs inputs;
    inputs.articleFolder = words.empty() ? page.articleFolder : AbsolutePath(ProgramText(words[0]));
    inputs.filter = TextOption(context, "--filter").value_or(page.filter);
    inputs.imageFolder = TextOption(context, "--image-folder").value_or(page.imageFolder);
    inputs.oldDomain = TextOption(context, "--old-domain").value_or(page.oldDomain);
    inputs.newDomain = TextOption(context, "--new-domain").value_or(page.newDomain);
    inputs.excluded = TextOption(context, "--exclude").value_or(page.excluded);
    int threadIndex = page.threadIndex;
    if (auto index = ThreadIndexOption(context)) threadIndex = *index;
    if (!context.usageError.empty()) return UsageFailure(context.command, context.usageError);
    if (!PathIsFolder(inputs.articleFolder))
        return UsageFailure(context.command,
                            "找不到文章目录：" + TextToUtf8Lenient(inputs.articleFolder));

    if (StopWasRequested()) return kExitStopped; // before anything started
    ItemPrinter& printer = *context.printer;
    TerminalRehostView view(inputs, threadIndex, printer);
    RehostJob job(view);
    // A reference's source is its article and its address, tab-separated:
    // the line names the address (its article has a line of its own).
    job.Report().SetListener([&printer](const ItemOutcome& outcome) {
        const size_t tab = outcome.source.rfind('\t');
        if (tab == std::string::npos) return printer.Item(outcome);
        printer.Item({outcome.state, outcome.source.substr(tab + 1), outcome.detail});
    });
    const ListingMethod method =
        context.args.Has("--wildcard-search") ? ListingMethod::Search : ListingMethod::Walk;
    StopSignal stop([&job, method] {
        if (job.Running()) job.StartOrStopRehosting(method);
        RequestComponent::AbortAllTransfers(); // as when the window closes
    });
    job.StartOrStopRehosting(method);
    if (!view.Started()) {
        // Nothing to do is no failure (a nightly run over a quiet folder);
        // an image folder the job refuses is a bad setting.
        const std::string refusal = TextToUtf8Lenient(view.Refusal());
        if (!ListArticles(inputs.articleFolder, inputs.filter, method).empty())
            return UsageFailure(context.command, refusal);
        printer.Message(refusal);
        return kExitSucceeded;
    }
    printer.Finish(view.Completion());
    return ExitStatusFor(stop.Received(), job.Report().Count(ItemState::Failed));
}

} // namespace tuji
