#include "app/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace tuji {
namespace {

QString OkText() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Ok)->text() + "|" +
           box.button(QDialogButtonBox::Cancel)->text();
}

// The standard buttons speak the user's language, and Simplified Chinese
// where Qt has no translation (or the locale is "C", as on a bare server).
TEST(QtTranslations, StandardButtonsSpeakChinese) {
    struct Case {
        const char* locale;
        const char* file;
        const char* buttons;
    } cases[] = {
        {"C", "qtbase_zh_CN", "确定|取消"},
        {"zh_CN", "qtbase_zh_CN", "确定|取消"},
        {"zh_TW", "qtbase_zh_TW", "確定|取消"},
        {"xx_YY", "qtbase_zh_CN", "确定|取消"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QString file = InstallQtTranslations(QString::fromUtf8(c.locale));
        if (file.isEmpty()) GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are missing";
        EXPECT_EQ(file, QString::fromUtf8(c.file));
        EXPECT_EQ(OkText(), QString::fromUtf8(c.buttons));
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}

} // namespace
} // namespace tuji
