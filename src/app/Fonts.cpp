/*
 * Chooses one installed face for Chinese text. It takes the first face of a preference list that
 * is installed (names compared without case), or else the first installed family that supports
 * Simplified Chinese. Each listed Windows face name the system lacks is then substituted by that
 * face, which also becomes the application's default font.
 */
#include "app/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tuji {

QString InstallFontSubstitutions() {
    const QStringList installed = QFontDatabase::families();
    const QStringList preferred = {
        "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",    "Source Han Sans SC",
        "WenQuanYi Zen Hei",   "AR PL UMing CN",   "Microsoft YaHei", "SimSun"};
    QString face;
    for (const QString& name : preferred)
        if (installed.contains(name, Qt::CaseInsensitive)) {
            face = name;
            break;
        }
    if (face.isEmpty()) {
        for (const QString& name : installed)
            if (QFontDatabase::writingSystems(name).contains(QFontDatabase::SimplifiedChinese)) {
                face = name;
                break;
            }
    }
    // With no such face nothing is substituted and the default font stays as it was.
    if (face.isEmpty()) return {};

    const char* windowsFaces[] = {
        "宋体",  "新宋体",   "黑体",         "微软雅黑",       "楷体",
        "仿宋",  "SimSun",   "NSimSun",      "SimHei",         "Microsoft YaHei",
        "KaiTi", "FangSong", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma"};
    for (const char* name : windowsFaces) {
        const QString windowsFace = QString::fromUtf8(name);
        // Faces that are really installed keep drawing as themselves; only missing names are
        // redirected.
        if (!installed.contains(windowsFace, Qt::CaseInsensitive))
            QFont::insertSubstitution(windowsFace, face);
    }
    QFont base = QGuiApplication::font();
    base.setFamilies({face});
    QGuiApplication::setFont(base);
    return face;
}

} // namespace tuji
