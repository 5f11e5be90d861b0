/*
 * Helpers shared by the commands: reporting usage errors, turning typed option values into program
 * values, and choosing the exit status. Each option reader returns nullopt both when the option is
 * absent and when its value is bad. A bad value writes its complaint to context.usageError for the
 * command to check after reading every option, so a later complaint replaces an earlier one.
 */
#include "cli/CommandSupport.h"

#include "app/Paths.h"
#include "collect/SavePath.h"
#include "text/Encoding.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace tuji {

namespace {

// Only ASCII letters are lowered; the bytes of any other text pass through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

int UsageFailure(const std::string& command, const std::string& message) {
    const std::string who = command.empty() ? "tuji" : "tuji " + command;
    std::fprintf(stderr, "%s: %s\n", who.c_str(), message.c_str());
    std::fflush(stderr);
    return kExitUsage;
}

std::string ProgramText(const std::string& utf8) {
    return Utf8ToTextLenient(utf8);
}

std::optional<std::string> TextOption(RunContext& context, const char* name) {
    auto value = context.args.Value(name);
    if (!value) return std::nullopt;
    return ProgramText(*value);
}

std::optional<int> IntegerOption(RunContext& context, const char* name, int low, int high) {
    auto value = context.args.Value(name);
    if (!value) return std::nullopt;
    bool ok = false;
    // Surrounding spaces are trimmed, so " 5 " reads as 5, while "5x" fails and records the
    // allowed range.
    const int number = QString::fromStdString(*value).trimmed().toInt(&ok);
    if (!ok || number < low || number > high) {
        context.usageError = std::string("选项 ") + name + " 需要 " + std::to_string(low) + " 到 " +
                             std::to_string(high) + " 的整数，而不是“" + *value + "”";
        return std::nullopt;
    }
    return number;
}

std::optional<int> ChoiceOption(RunContext& context, const char* name,
                                const std::vector<std::string>& words) {
    auto value = context.args.Value(name);
    if (!value) return std::nullopt;
    const std::string typed = Lower(*value);
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) {
        // The typed value is lowered first, so "RED" matches "red"; on no match, the complaint
        // lists the words joined by "|".
        if (typed == words[i]) return static_cast<int>(i);
        list += (i ? "|" : "") + words[i];
    }
    context.usageError =
        std::string("选项 ") + name + " 只能是 " + list + "，而不是“" + *value + "”";
    return std::nullopt;
}

std::optional<bool> SwitchOption(RunContext& context, const char* name) {
    const std::string on = name;
    // Builds the negative spelling from the name: "--address-only" gives "--no-address-only". The
    // name must begin with its two dashes.
    const std::string off = "--no-" + on.substr(2);
    const bool hasOn = context.args.Has(on), hasOff = context.args.Has(off);
    if (hasOn && hasOff) {
        context.usageError = "选项 " + on + " 与 " + off + " 不能同时使用";
        return std::nullopt;
    }
    if (hasOn) return true;
    if (hasOff) return false;
    return std::nullopt;
}

std::optional<int> ThreadIndexOption(RunContext& context) {
    auto threads = IntegerOption(context, "--threads", 1, 10);
    if (!threads) return std::nullopt;
    // --threads 1..10 becomes the thread choice index 0..9.
    return *threads - 1;
}

std::optional<int> NamingOption(RunContext& context, bool withTitle) {
    std::vector<std::string> words = {"auto", "name", "path"};
    if (withTitle) words.push_back("title");
    auto choice = ChoiceOption(context, "--naming", words);
    if (!choice) return std::nullopt;
    // Maps by position in the word list auto, name, path, title; the title mode can be reached
    // only when withTitle added its word.
    static const int kModes[] = {kNameAuto, kNameOriginal, kNameOriginalPath, kNameTitle};
    return kModes[*choice];
}

std::string AbsolutePath(const std::string& programTextPath) {
    // An empty path stays empty instead of becoming the current folder.
    if (programTextPath.empty()) return {};
    // Relative paths are resolved against the current folder and cleaned, so "./a/../b" gives the
    // absolute path of "b".
    const QString absolute = QDir::cleanPath(QFileInfo(FsPath(programTextPath)).absoluteFilePath());
    return TextFromFsPath(absolute);
}

int ExitStatusFor(bool stopped, int failed) {
    // Stopping outranks failures; otherwise any failed item gives the some-failed status.
    if (stopped) return kExitStopped;
    return failed > 0 ? kExitSomeFailed : kExitSucceeded;
}

} // namespace tuji
