/*
 * Turns the modification page's scale and quality boxes into numbers. Only the leading number is
 * read, so trailing units or text are ignored, and full-width digits count as ASCII ones.
 */
#include "modify/BoxNumbers.h"

#include "modify/ImageCodecs.h"
#include "text/Encoding.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace tuji {

float ScalePercentFromText(std::string_view text) {
    // Normalisation form KC folds full-width digits, signs and points to ASCII, so "５０" becomes
    // "50"; only one point is accepted, so "1.2.3" reads as 1.2.
    const QString folded = ToQString(text).normalized(QString::NormalizationForm_KC).trimmed();
    int end = 0;
    if (end < folded.size() && (folded[end] == '+' || folded[end] == '-')) ++end;
    bool point = false;
    while (end < folded.size() &&
           ((folded[end] >= '0' && folded[end] <= '9') || (folded[end] == '.' && !point))) {
        point = point || folded[end] == '.';
        ++end;
    }
    bool ok = false;
    const float value = folded.left(end).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

int QualityFromText(std::string_view text) {
    const QString trimmed = ToQString(text).trimmed();
    long long value = 0;
    int digits = 0;
    for (const QChar c : trimmed) {
        const int digit = c.digitValue();
        if (digit < 0) break;
        // The cap at 1000 keeps a long run of digits from overflowing; "250" and "99999" both end
        // at 100 after the clamp, and "0" ends at 1.
        value = std::min<long long>(value * 10 + digit, 1000);
        ++digits;
    }
    if (digits == 0) return kDefaultQuality;
    return static_cast<int>(std::clamp<long long>(value, 1, 100));
}

} // namespace tuji
