#include "app/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tuji {

QString InstallQtTranslations(const QString& locale) {
    // Owned by the application object, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale wanted = locale.isEmpty() ? QLocale::system() : QLocale(locale);
    if (!translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    return QFileInfo(translator->filePath()).completeBaseName();
}

} // namespace tuji
