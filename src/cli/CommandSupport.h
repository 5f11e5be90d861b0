#pragma once

// What the four commands share: the parsed words, the settings read-only,
// the printer, and the checks of option values. Messages here are UTF-8:
// they go straight to the terminal.

#include "cli/Arguments.h"
#include "cli/ItemPrinter.h"
#include "settings/SettingsStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tuji {

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

struct RunContext {
    std::string command; // "download"
    Arguments args;
    SettingsStore settings;
    std::unique_ptr<ItemPrinter> printer;
    // Set by a check that found a bad value: the one-line complaint.
    std::string usageError;
};

// Prints "tuji COMMAND: message" on standard error; gives kExitUsage.
int UsageFailure(const std::string& command, const std::string& message);

// Option values typed in UTF-8, as program text.
std::string ProgramText(const std::string& utf8);

// Checked option values; a bad one leaves its complaint in context.usageError
// and gives nothing.
std::optional<std::string> TextOption(RunContext& context, const char* name);
std::optional<int> IntegerOption(RunContext& context, const char* name, int low, int high);
// One of `words` (any letter case); gives its place in the list.
std::optional<int> ChoiceOption(RunContext& context, const char* name,
                                const std::vector<std::string>& words);
// A flag and its "--no-" form ("--md5", "--no-md5"); giving both is an
// error.
std::optional<bool> SwitchOption(RunContext& context, const char* name);

// "--threads N" (1..10) as the index of 组合框线程数.
std::optional<int> ThreadIndexOption(RunContext& context);
// "--naming auto|name|path|title"; title only where the page offers it.
std::optional<int> NamingOption(RunContext& context, bool withTitle);

// A path typed in an option or a word, made absolute; empty for none.
std::string AbsolutePath(const std::string& programTextPath);

// The status the run ends with: stopped, some failed, or all succeeded.
int ExitStatusFor(bool stopped, int failed);

} // namespace tuji
