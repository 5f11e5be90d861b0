#pragma once

// Qt's own texts (the buttons of message boxes, the folder picker, the font
// dialog with its "Sample AaBbYyZz") in the user's language, and in
// Simplified Chinese when Qt has no translation for it, since the program's
// own texts are Chinese.

#include <QString>

namespace tuji {

// Installs Qt's translation for `locale` (the system's when left out) on
// the running application; gives the file's name ("qtbase_zh_CN"), empty
// when none could be loaded. The translation stays until the program ends.
QString InstallQtTranslations(const QString& locale = {});

} // namespace tuji
