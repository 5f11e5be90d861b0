#include "cli/CommandLine.h"

#include "app/Fonts.h"
#include "app/Paths.h"
#include "cli/Commands.h"
#include "cli/PageSettings.h"
#include "cli/StopSignal.h"
#include "settings/ProgramSettings.h"
#include "text/Encoding.h"
#include "web/CurlGlobal.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tuji {

namespace {

const char* const kVersion = "1.0";

struct Command {
    const char* name;
    std::vector<OptionSpec> (*options)();
    int (*run)(RunContext&);
};

const Command kCommands[] = {
    {"collect", CollectOptions, RunCollect},
    {"download", DownloadOptions, RunDownload},
    {"rehost", RehostOptions, RunRehost},
    {"modify", ModifyOptions, RunModify},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The settings file of this run, read-only; with --settings the default
// folders ("图片目录", "关键词目录") lie beside that file, as they lie beside
// the program's own.
bool OpenRunSettings(RunContext& context) {
    std::string path = ProgramSettingsPath();
    if (auto named = context.args.Value("--settings")) {
        const QFileInfo file(QString::fromStdString(*named));
        if (!file.isFile()) {
            UsageFailure(context.command, "找不到设置文件：" + *named);
            return false;
        }
        const std::string absolute = TextFromFsPath(file.absoluteFilePath());
        SetProgramFolder(TextFromFsPath(file.absolutePath()));
        path = absolute;
    }
    OpenSettingsReadOnly(context.settings, path);
    return true;
}

// Qt's notes about the environment ("XDG_RUNTIME_DIR not set") would reach
// every cron mail; only its errors are shown.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tuji: %s\n", message.toLocal8Bit().constData());
}

} // namespace

std::vector<OptionSpec> CommonOptions() {
    return {{"--settings", true}, {"--quiet", false, "-q"}, {"--help", false, "-h"}};
}

bool IsCommandLineRun(int argc, char** argv) {
    return argc > 1 && argv[1] != nullptr;
}

int RunCommandLine(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const std::string first = words.empty() ? std::string() : words[0];
    if (first == "--help" || first == "-h" || first == "help") {
        if (words.size() > 1 && FindCommand(words[1])) {
            Print(CommandHelp(words[1].c_str()));
            return kExitSucceeded;
        }
        Print(GeneralHelp());
        return kExitSucceeded;
    }
    if (first == "--version" || first == "-V") {
        std::printf("tuji %s\n", kVersion);
        return kExitSucceeded;
    }
    const Command* command = FindCommand(first);
    if (!command) {
        const std::string problem =
            !first.empty() && first[0] == '-' ? "未知选项：" + first : "未知命令：" + first;
        return UsageFailure("", problem + "（tuji --help 列出命令）");
    }

    RunContext context;
    context.command = command->name;
    std::vector<OptionSpec> specs = CommonOptions();
    for (OptionSpec& spec : command->options())
        specs.push_back(std::move(spec));
    const std::string problem =
        context.args.Parse(std::vector<std::string>(words.begin() + 1, words.end()), specs);
    if (!problem.empty())
        return UsageFailure(context.command,
                            problem + "（tuji " + context.command + " --help 列出选项）");
    if (context.args.Has("--help")) {
        Print(CommandHelp(command->name));
        return kExitSucceeded;
    }

    // From here on Ctrl-C is a stop request, also while a list is read.
    InstallStopHandler();
    // Before any thread exists.
    CurlGlobal curl;
    // No window, no display: the offscreen platform draws text watermarks
    // with the same fonts as the window, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessages);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setApplicationName("tuji");
    QGuiApplication::setApplicationVersion(kVersion);
    InstallFontSubstitutions();

    if (!OpenRunSettings(context)) return kExitUsage;
    const bool quiet = context.args.Has("--quiet");
    context.printer = std::make_unique<ItemPrinter>(quiet, isatty(STDERR_FILENO) == 1);
    return command->run(context);
}

} // namespace tuji
