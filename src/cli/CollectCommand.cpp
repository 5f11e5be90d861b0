// tuji collect [KEYWORD...]: the keyword collection page's job.

#include "cli/Commands.h"
#include "cli/PageSettings.h"
#include "cli/StopSignal.h"
#include "collect/KeywordJob.h"
#include "collect/SearchQuery.h"
#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/RequestComponent.h"

namespace tuji {

namespace {

// The page as the terminal shows it: the inputs are fixed for the run, the
// list's rows are only counted, the page title over the list is progress.
class TerminalKeywordView : public KeywordView {
public:
    // The printer is held by reference and must outlive the view.
    TerminalKeywordView(KeywordInputs inputs, SearchChoices choices, int threadIndex,
                        ItemPrinter& printer)
        : inputs_(std::move(inputs)), choices_(std::move(choices)), threadIndex_(threadIndex),
          printer_(printer) {}

    // The job reads its inputs through these calls; they return the values fixed at construction,
    // so every read sees the same run settings.
    KeywordInputs Inputs() override { return inputs_; }
    SearchChoices Choices() override { return choices_; }
    int ThreadCountIndex() override { return threadIndex_; }

    void SetStartCaption(const std::string&) override {}
    void SetFirstColumnTitle(const std::string& title) override {
        // "存放位置 (keyword 第 n 页)" while a page is asked for; the bare
        // title comes back at the end.
        if (title != T("存放位置")) printer_.Status(title);
    }
    void SetAddressOnlyBoxEnabled(bool) override {}

    // Rows are only counted: ClearRows resets the count, AppendRow adds one, and the other row
    // calls do nothing.
    int RowCount() override { return rows_; }
    void ClearRows() override { rows_ = 0; }
    void AppendRow(int, const std::string&, const std::string&, const std::string&) override {
        ++rows_;
    }
    void SetRowState(int, int, const std::string&) override {}
    void ScrollToRow(int) override {}

    // Keeps the last completion text so RunCollect can print it after the job returns.
    void ShowCompletion(const std::string& text) override { completion_ = text; }
    const std::string& Completion() const { return completion_; }

private:
    KeywordInputs inputs_;
    SearchChoices choices_;
    int threadIndex_;
    ItemPrinter& printer_;
    int rows_ = 0;
    std::string completion_;
};

} // namespace

// The options collect adds to the common ones; --colour and --color take the same word list, and
// --address-only with --no-address-only form the pair that SwitchOption reads.
std::vector<OptionSpec> CollectOptions() {
    return {{"--output", true, "-o"},  {"--threads", true, "-j"},
            {"--naming", true},        {"--max", true},
            {"--size", true},          {"--type", true},
            {"--colour", true},        {"--color", true},
            {"--address-only", false}, {"--no-address-only", false}};
}

int RunCollect(RunContext& context) {
    // The stored page settings are the defaults, and each option given overrides its own field.
    KeywordPageValues page = ReadKeywordPage(context.settings);
    KeywordInputs inputs;
    inputs.keywordList = page.keywordList;
    const auto& words = context.args.Words();
    // Keywords typed as command words replace the stored list entirely, each converted from UTF-8
    // and joined one per line with CRLF.
    if (!words.empty()) {
        std::vector<std::string> keywords;
        for (const std::string& word : words)
            keywords.push_back(ProgramText(word));
        // One keyword a line: a "|" typed in a keyword separates, as in the box.
        inputs.keywordList = JoinText(keywords, "\r\n");
    }
    inputs.saveFolderText = page.saveFolderText;
    if (auto output = TextOption(context, "--output"))
        inputs.saveFolderText = AbsolutePath(*output);
    inputs.maximumText = page.maximumText;
    // "all" and "全部" both store "全部", and a number from 1 to 1000000000 is stored as typed. A bad
    // number keeps the stored value and leaves its complaint in usageError, which is checked
    // further down.
    if (auto maximum = context.args.Value("--max")) {
        if (*maximum == "all" || *maximum == "全部") {
            inputs.maximumText = T("全部");
        } else if (IntegerOption(context, "--max", 1, 1000000000)) {
            inputs.maximumText = *maximum;
        }
    }
    inputs.addressOnly = page.addressOnly;
    if (auto addressOnly = SwitchOption(context, "--address-only"))
        inputs.addressOnly = *addressOnly;
    inputs.searchService = page.searchService;

    SearchChoices choices{page.sizeIndex, page.typeIndex, {}};
    int colour = page.colourIndex;
    if (auto size =
            ChoiceOption(context, "--size", {"all", "large", "medium", "small", "wallpaper"}))
        choices.sizeIndex = *size;
    if (auto type = ChoiceOption(context, "--type", {"all", "animated", "still"}))
        choices.typeIndex = *type;
    const std::vector<std::string> colours = {"all",   "red",   "orange", "yellow", "green",
                                              "grass", "blue",  "purple", "pink",   "brown",
                                              "black", "white", "bandw"};
    if (auto c = ChoiceOption(context, "--colour", colours)) colour = *c;
    // When both spellings are given, --color wins because it is read last.
    if (auto c = ChoiceOption(context, "--color", colours)) colour = *c;
    const std::vector<std::string> colourItems = ColourChoiceItems();
    // Only an index inside ColourChoiceItems sets colourItem; a stored index outside it leaves
    // colourItem empty.
    if (colour >= 0 && colour < static_cast<int>(colourItems.size()))
        choices.colourItem = colourItems[static_cast<size_t>(colour)];

    int threadIndex = page.threadIndex;
    if (auto index = ThreadIndexOption(context)) threadIndex = *index;
    int naming = page.namingMode;
    if (auto mode = NamingOption(context, true)) naming = *mode;
    // The option readers record problems in usageError rather than stopping, so this runs only
    // after every option has been read, and it reports the last problem recorded.
    if (!context.usageError.empty()) return UsageFailure(context.command, context.usageError);
    // A keyword list that splits into nothing, for example an empty stored list, is a usage error.
    if (SplitKeywords(inputs.keywordList).empty())
        return UsageFailure(context.command, "没有关键词");

    // A Ctrl-C that arrives while the options and settings are read ends the run here with the
    // stopped status, before any job exists.
    if (StopWasRequested()) return kExitStopped; // before anything started
    ItemPrinter& printer = *context.printer;
    TerminalKeywordView view(inputs, choices, threadIndex, printer);
    KeywordJob job(view);
    job.SetNamingMode(naming);
    job.Report().SetListener([&printer](const ItemOutcome& outcome) { printer.Item(outcome); });
    // On Ctrl-C this sets the job's stop flag only while the job runs, and it always aborts open
    // transfers.
    StopSignal stop(
        [&job] {
            if (job.IsRunning()) job.State().stopRequested = 1;
            RequestComponent::AbortAllTransfers(); // as when the window closes
        },
        &job.State().stopRequested);
    // Runs the job as the page's start button would; the completion text is printed once this call
    // returns.
    job.OnStartClicked();
    printer.Finish(view.Completion());
    // A stop outranks failures: a stopped run gives the stopped status even when items failed.
    return ExitStatusFor(stop.Received(), job.Report().Count(ItemState::Failed));
}

} // namespace tuji
