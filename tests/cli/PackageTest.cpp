// The Debian package made from this build: unpacked into a temporary root
// (no installation), its program runs without a display and downloads.

#include "FolderFiles.h"
#include "RunTuji.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tuji {
namespace {

// Runs a tool, giving whether it ended with status 0; its output goes to
// the test's log when it did not.
bool Tool(const QString& program, const QStringList& args, const QString& folder = {}) {
    // Runs a program with its arguments, optionally in a given working folder.
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, args);
    // A timeout makes waitForFinished return false, and a crash gives CrashExit. Both count as
    // failure, as does any non-zero exit code.
    const bool ok = process.waitForFinished(240000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << ": "
                      << process.readAllStandardOutput().toStdString()
                      << process.readAllStandardError().toStdString();
    return ok;
}

TEST(DebianPackage, UnpackedProgramShowsItsVersionAndDownloads) {
    // The test is skipped, not failed, when either packaging tool is not on the PATH.
    if (QStandardPaths::findExecutable("dpkg-deb").isEmpty() ||
        QStandardPaths::findExecutable("cpack").isEmpty())
        GTEST_SKIP() << "dpkg-deb or cpack missing (tools/packages.txt lists dpkg-dev)";
    test::TempFolder work;
    const QString packages = work.fsPath() + "/packages";
    // cpack runs in the build folder and writes the packages into the temporary folder.
    ASSERT_TRUE(Tool("cpack", {"-G", "DEB", "-B", packages}, TUJI_BUILD_DIR));
    const QStringList debs = QDir(packages).entryList({"tuji_*.deb"}, QDir::Files);
    // Exactly one package must match the pattern, so debs[0] is that package.
    ASSERT_EQ(debs.size(), 1);
    const QString root = work.fsPath() + "/root";
    // -x only extracts the files into root. Nothing is installed and no package scripts are run.
    ASSERT_TRUE(Tool("dpkg-deb", {"-x", packages + "/" + debs[0], root}));
    // What the package installs beside the program.
    for (const char* file : {"/usr/share/applications/tuji.desktop",
                             "/usr/share/icons/hicolor/scalable/apps/tuji.svg"})
        EXPECT_TRUE(QFile::exists(root + file)) << file;
    // At least one HTML help page has to be unpacked.
    EXPECT_FALSE(QDir(root + "/usr/share/tuji/help").entryList({"*.html"}).isEmpty());
    QProcess info;
    // -f prints only the Depends field, which is then searched for each library name as a
    // substring.
    info.start("dpkg-deb", {"-f", packages + "/" + debs[0], "Depends"});
    info.waitForFinished();
    const std::string depends = info.readAllStandardOutput().toStdString();
    for (const char* library : {"libqt6gui6", "libcurl4", "libtiff6"})
        EXPECT_NE(depends.find(library), std::string::npos) << depends;

    const std::string program = (root + "/usr/bin/tuji").toStdString();
    // The last argument names the unpacked program, so the binary inside the package is what runs.
    const auto version = test::RunTuji({"--version"}, {}, {}, program);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "tuji 1.0\n");

    test::LocalHttpServer server;
    server.Serve("/p/one.gif", test::ServedResponse::Bytes("GIF89a packaged", "image/gif"));
    ASSERT_TRUE(server.Start());
    const std::string out = work.path() + "/out";
    // "-" reads the address list from the text passed as the second argument. Naming by "name"
    // keeps the served file name, so one.gif is the only file expected.
    const auto run = test::RunTuji({"download", "--naming", "name", "-o", out, "-"},
                                   server.Url("/p/one.gif") + "\n", {}, program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::FolderFiles(QString::fromStdString(out)),
              (std::map<std::string, std::string>{{"one.gif", "GIF89a packaged"}}));
}

} // namespace
} // namespace tuji
