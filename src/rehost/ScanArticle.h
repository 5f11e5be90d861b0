#pragma once

// The scan of one article: the image references its tags hold (see
// ImageTags.h), classified into the article's download queue.

#include "regex/RegexObject.h"
#include "rehost/ArticleQueue.h"
#include "rehost/ImageTags.h"

#include <string>
#include <string_view>
#include <vector>

namespace tuji {

// The scan state of one job: the exclusion matcher, set up once when the
// job starts. Used on the job's thread only.
class ArticleScanner {
public:
    // Excluded addresses: wildcard alternatives separated by "|", matched
    // anywhere in a resolved address, ignoring case; empty excludes nothing.
    // Program text.
    explicit ArticleScanner(std::string_view excludedAddresses);

    // The references as written, in article order.
    std::vector<std::string> CapturedReferences(std::string_view article);
    // `address` is program text: an article's address is converted from the
    // article's own encoding first, so a Chinese pattern meets the same
    // characters in a GBK and a UTF-8 article, and never a UTF-8 "è" that
    // happens to share its bytes with GBK "猫".
    bool IsExcluded(const std::string& address);

    // The article's queue (see ClassifyReferences).
    ArticleQueue ScanArticle(std::string_view article, std::string_view oldDomain);

private:
    RegexObject exclusion_;
    bool hasExclusions_;
};

} // namespace tuji
