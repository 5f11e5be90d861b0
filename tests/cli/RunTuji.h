#pragma once

// Runs the built program as a user runs it from a shell: no display
// (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset), standard input
// given, standard output and error caught. And seeds settings files the
// way the window writes them.

#include "settings/SettingsStore.h"
#include "text/Encoding.h"

#include <QProcess>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tuji::test {

struct TujiRun {
    int exitCode = -1;
    bool crashed = false;
    std::string out, err; // UTF-8

    // The standard output's lines, each split at its tabs.
    std::vector<std::vector<std::string>> Items() const;
};

// `started` runs once the process is running (to send it a signal).
TujiRun RunTuji(const std::vector<std::string>& argsUtf8, const std::string& input = {},
                const std::function<void(QProcess&)>& started = {},
                const std::string& program = TUJI_PROGRAM);

// Writes keys (UTF-8 names, program-text values as the window stores them:
// texts, "真"/"假", numbers) into a section of the settings file at `path`.
void SeedSettings(const std::string& path, const char* section,
                  const std::map<std::string, std::string>& utf8Values);
void SeedSideFile(const std::string& path, const char* section, const char* key,
                  const std::string& bytes);

} // namespace tuji::test
