#pragma once

// Every file below a folder with its bytes, keyed by the path relative to
// the folder (UTF-8): what two runs wrote, compared in one step.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <map>
#include <string>

namespace tuji::test {

inline std::map<std::string, std::string> FolderFiles(const QString& folder) {
    std::map<std::string, std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path).toStdString()] = file.readAll().toStdString();
    }
    return files;
}

} // namespace tuji::test
