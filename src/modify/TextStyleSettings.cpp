/*
 * Reads the watermark text style from the store's current section, falling back to the passed
 * style for each key.
 */
#include "modify/TextStyleSettings.h"

#include "settings/SettingsStore.h"
#include "text/Encoding.h"

#include <cmath>

namespace tuji {

TextStyle ReadTextStyle(SettingsStore& store, TextStyle style) {
    style.backColour = static_cast<Colour>(store.ReadNumber(T("文字.背景色"), style.backColour));
    style.textColour = static_cast<Colour>(store.ReadNumber(T("文字.字色"), style.textColour));
    style.bold = store.ReadBool(T("文字.加粗"), style.bold);
    style.italic = store.ReadBool(T("文字.倾斜"), style.italic);
    style.strikeOut = store.ReadBool(T("文字.删除线"), style.strikeOut);
    style.underline = store.ReadBool(T("文字.下划线"), style.underline);
    style.fontName = store.ReadText(T("文字.字体名称"), style.fontName);
    // The file keeps whole points; an unchanged number keeps the exact size.
    const long long shown = std::llround(style.fontSize);
    const long long size = store.ReadNumber(T("文字.字体大小"), shown);
    // The stored size must differ from the rounded current size and lie within 1 to 999. A
    // 10.5-point style is stored as 11 and stays 10.5 when 11 is read back, while a stored 14
    // replaces it.
    if (size != shown && size > 0 && size < 1000) style.fontSize = static_cast<double>(size);
    return style;
}

} // namespace tuji
