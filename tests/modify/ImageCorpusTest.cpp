/*
 * Runs the modify job over sample image trees and a shared image corpus. Each tree is first copied
 * into a temporary folder, so the job only ever touches copies. CheckRunOver predicts, per file,
 * whether the file can be written: it must decode, and either conversion is on or its extension
 * maps to a format. It then runs the job with results going to a parallel folder. Finally it
 * compares the report, each output's byte signature and the output folder's file count with that
 * prediction. The corpus tests skip when the shared corpus folder is absent.
 */
#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "modify/ModifyJob.h"
#include "modify/Resize.h"
#include "text/Encoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace tuji {
namespace {

// Copies a folder tree into `target` (as writable files).
int CopyTree(const QString& from, const QString& target) {
    // Counts only files whose write succeeded, and callers compare the job's counts against this
    // number, so a failed copy simply drops out of the expected totals.
    int files = 0;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path relative to the source root keeps the subfolder layout, and mkpath creates the
        // parent before the write.
        const QString copy = target + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(copy).path());
        const std::string bytes = ReadFileBytes(FromQString(source));
        if (WriteFileBytes(FromQString(copy), bytes)) ++files;
    }
    return files;
}

// The format the bytes are in, by their signature (kFormat*), 0 for others.
int FormatOfBytes(const std::string& bytes) {
    // The explicit length lets signatures hold an embedded NUL, such as the TIFF one, and input
    // shorter than the signature compares unequal rather than matching.
    auto starts = [&bytes](const char* magic, size_t n) {
        return bytes.compare(0, n, magic, n) == 0;
    };
    if (starts("BM", 2)) return kFormatBmp;
    if (starts("\xFF\xD8\xFF", 3)) return kFormatJpeg;
    if (starts("GIF8", 4)) return kFormatGif;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return kFormatTiff;
    if (starts("\x89PNG", 4)) return kFormatPng;
    if (starts("RIFF", 4) && bytes.compare(8, 4, "WEBP") == 0) return kFormatWebp;
    return 0;
}

// Runs a job with results in the parallel folder over every file of the tree
// and checks the report: one outcome per file; a decodable input whose
// format can be written gives a decodable result whose bytes are what its
// extension says; every other input fails and leaves no file behind.
void CheckRunOver(const QString& sourceTree, ResizeSettings resize, const char* outputExtension) {
    QTemporaryDir dir;
    const QString root = dir.filePath("images");
    const int total = CopyTree(sourceTree, root);
    ASSERT_GT(total, 0);
    // Keyed by the same path string the report uses as outcome.source, so the lookup at the
    // outcomes loop finds each item.
    std::map<std::string, bool> writable;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string extension = QFileInfo(path).suffix().toLower().toStdString();
        writable[FromQString(path)] = !DecodeImage(ReadFileBytes(FromQString(path))).isNull() &&
                                      (resize.convertOn || FormatBySourceExtension(extension) > 0);
    }

    ModifyJobSettings settings;
    settings.resize = resize;
    ModifyJobHooks hooks;
    // The "*.*" filter, subfolders on and a new folder give every copied file exactly one outcome
    // while the copied tree stays as it was.
    hooks.typeFilter = [] { return std::string("*.*"); };
    hooks.includeSubfolders = [] { return true; };
    hooks.saveToNewFolder = [] { return true; };
    ModifyJob job(settings, hooks);
    job.Run(FromQString(root), ListingMode::FileSystemObject);
    EXPECT_EQ(job.processed(), total);
    ASSERT_EQ(job.Report().Total(), total);

    int expectedOutputs = 0;
    for (const ItemOutcome& outcome : job.Report().Outcomes()) {
        // at() throws if the job reports a source path that was never listed, so an unexpected
        // outcome fails the test loudly.
        const bool canWrite = writable.at(outcome.source);
        expectedOutputs += canWrite;
        if (!canWrite) {
            EXPECT_EQ(outcome.state, ItemState::Failed) << outcome.source;
            EXPECT_FALSE(outcome.detail.empty()) << outcome.source;
            continue;
        }
        ASSERT_EQ(outcome.state, ItemState::Modified) << outcome.source << " " << outcome.detail;
        // For a modified item, detail holds the output path, which is read back and decoded here.
        const std::string bytes = ReadFileBytes(outcome.detail);
        EXPECT_FALSE(DecodeImage(bytes).isNull()) << outcome.source;
        const std::string extension =
            QFileInfo(ToQString(outcome.detail)).suffix().toLower().toStdString();
        // A null extension means the output keeps its source format, as with scaling, so only the
        // signature-to-extension match is checked.
        if (outputExtension) {
            EXPECT_EQ(extension, outputExtension);
        }
        EXPECT_EQ(FormatOfBytes(bytes), FormatBySourceExtension(extension)) << outcome.detail;
    }
    EXPECT_EQ(job.succeeded(), expectedOutputs);
    // Nothing but the results stands in the parallel folder.
    int files = 0;
    // The parallel folder is the root path with the suffix appended; hidden files are included so
    // that a leftover temporary file would also be counted.
    QDirIterator outputs(root + QString::fromUtf8("(修改)"), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (outputs.hasNext()) {
        outputs.next();
        ++files;
    }
    EXPECT_EQ(files, expectedOutputs);
}

TEST(ImageSamples, ScaledRunWritesDecodableOutputsOnly) {
    ResizeSettings resize;
    resize.scaleOn = true;
    CheckRunOver(QString(TUJI_TEST_DATA) + "/modify", resize, nullptr);
}

TEST(ImageSamples, EveryDecodableSampleConvertsToEachFormat) {
    // Items 0 to 5 follow the extension order listed below, and each pass copies the tree into a
    // fresh temporary folder.
    for (int item = 0; item < 6; ++item) {
        ResizeSettings resize;
        resize.convertOn = true;
        resize.targetItem = item;
        const char* extensions[] = {"bmp", "jpg", "gif", "tiff", "png", "webp"};
        CheckRunOver(QString(TUJI_TEST_DATA) + "/modify", resize, extensions[item]);
    }
}

TEST(ImageCorpus, RunOverTheWholeImageCorpus) {
    const QString corpus = QString(TUJI_SHARED_CORPUS) + "/images";
    if (!QFileInfo(corpus).isDir())
        GTEST_SKIP() << "shared image corpus not found at " << corpus.toStdString();
    ResizeSettings resize;
    resize.scaleOn = true;
    resize.md5On = true;
    CheckRunOver(corpus, resize, nullptr);
}

// Every sound file of the corpus that ImageMagick identifies (its probe in
// INDEX.tsv names a format and size, not an error) decodes here too.
TEST(ImageCorpus, DecodesWhatImageMagickReads) {
    const QString corpus = QString(TUJI_SHARED_CORPUS) + "/images";
    if (!QFileInfo(corpus).isDir())
        GTEST_SKIP() << "shared image corpus not found at " << corpus.toStdString();
    const std::string index = ReadFileBytes(FromQString(corpus + "/INDEX.tsv"));
    int checked = 0;
    // Columns are separated by tabs, with the path in field 0 and the probe result in field 2.
    for (const QString& line : QString::fromUtf8(index.c_str()).split('\n')) {
        const QStringList fields = line.split('\t');
        // Skips the header row, short lines (such as the empty one after the final newline) and
        // entries under broken/.
        if (fields.size() < 3 || fields[0] == "file" || fields[0].startsWith("broken/")) continue;
        const QString probe = fields[2];
        if (probe == "text" || probe.contains("error")) continue;
        const std::string bytes = ReadFileBytes(FromQString(corpus + "/" + fields[0]));
        EXPECT_FALSE(DecodeImage(bytes).isNull())
            << fields[0].toStdString() << ": " << probe.toStdString();
        ++checked;
    }
    // Guards against an index that parses to almost nothing and so checks too few files.
    EXPECT_GT(checked, 250);
}

} // namespace
} // namespace tuji
