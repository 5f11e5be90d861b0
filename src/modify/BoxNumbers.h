#pragma once

// How the modification page reads its number boxes, shared with the command
// line so that a stored box means the same in both.

#include <string_view>

namespace tuji {

// The scale box: the leading decimal number, so "50 %" is 50, not 0 (which
// would shrink every image to one pixel). A Chinese input method may type
// full-width digits ("５０"); they count as ASCII ones. No number gives 0.
float ScalePercentFromText(std::string_view text);

// The quality box: 1 to 100 from the leading digits (full-width ones too);
// no digits give kDefaultQuality, other values are clamped.
int QualityFromText(std::string_view text);

} // namespace tuji
