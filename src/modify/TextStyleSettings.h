#pragma once

// The watermark text's style as the settings file keeps it: the eight
// "文字." keys of the section "修改图片", read by the page after its controls
// and by the command line, so both draw the same text.

#include "modify/ModifySettings.h"

namespace tuji {

class SettingsStore;

// Reads the keys in the store's current section, each with `style`'s value
// as its default.
TextStyle ReadTextStyle(SettingsStore& store, TextStyle style);

} // namespace tuji
