/*
 * Starts the built program with QProcess as a shell user would run it, with the display variables
 * removed, and collects its exit code, crash flag and both outputs. It writes the given input and
 * then closes standard input, and gives it two minutes before a kill. Items splits the caught
 * standard output into rows of tab-separated fields. The two Seed functions write through
 * SettingsStore in a fixed order: open, select the section, write, close.
 */
#include "RunTuji.h"

#include <QProcessEnvironment>

namespace tuji::test {

// Splits at each '\n'. A final newline adds no empty row, an empty output gives no rows, and an
// empty line in the middle gives one empty field. For "a\tb\nc\n" the result is {{"a","b"},{"c"}};
// a '\r' stays at the end of its line's last field.
std::vector<std::vector<std::string>> TujiRun::Items() const {
    std::vector<std::vector<std::string>> items;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::vector<std::string> fields;
        std::string line = out.substr(start, end - start);
        size_t from = 0;
        for (;;) {
            size_t tab = line.find('\t', from);
            // With no tab left, npos as the length takes the rest of the line.
            fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        items.push_back(fields);
        start = end + 1;
    }
    return items;
}

TujiRun RunTuji(const std::vector<std::string>& argsUtf8, const std::string& input,
                const std::function<void(QProcess&)>& started, const std::string& program) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    QStringList args;
    for (const std::string& arg : argsUtf8)
        args << QString::fromStdString(arg);
    process.start(QString::fromStdString(program), args);
    TujiRun run;
    // If the program cannot start, the result keeps its defaults: exitCode -1, crashed false,
    // empty outputs.
    if (!process.waitForStarted(10000)) return run;
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Delivered now: `started` may block this thread.
    if (!input.empty()) process.waitForBytesWritten(10000);
    // Closing the write channel gives the program end of input, so a program that reads standard
    // input to its end can go on.
    process.closeWriteChannel();
    if (started) started(process);
    if (!process.waitForFinished(120000)) process.kill();
    // After a kill this wait lets the exit be recorded, so a run that was killed reads as crashed.
    process.waitForFinished(5000);
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

void SeedSettings(const std::string& path, const char* section,
                  const std::map<std::string, std::string>& utf8Values) {
    SettingsStore store;
    store.Open(path);
    store.SelectSection(T(section));
    for (const auto& [key, value] : utf8Values)
        store.WriteText(T(key), value);
    store.Close();
}

void SeedSideFile(const std::string& path, const char* section, const char* key,
                  const std::string& bytes) {
    SettingsStore store;
    store.Open(path);
    store.SelectSection(T(section));
    store.WriteSideFile(T(key), bytes);
    store.Close();
}

} // namespace tuji::test
