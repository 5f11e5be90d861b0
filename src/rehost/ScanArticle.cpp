/*
 * Finds an article's image references and classifies them into a queue, with an optional wildcard
 * exclusion matcher built once in the constructor. Both scans detect the article's charset first
 * and pass it to FindImageReferences, so references are read in the article's own encoding.
 */
#include "rehost/ScanArticle.h"

#include "regex/PatternText.h"
#include "rehost/ClassifyReferences.h"

namespace tuji {

ArticleScanner::ArticleScanner(std::string_view excludedAddresses)
    : hasExclusions_(!excludedAddresses.empty()) {
    // The pattern is compiled only when there are exclusions. Otherwise IsExcluded returns false
    // without touching exclusion_.
    if (hasExclusions_) {
        exclusion_.SetPattern(WildcardToPattern(excludedAddresses));
        exclusion_.SetSubjectBytes(SubjectBytes::ProgramText);
    }
}

std::vector<std::string> ArticleScanner::CapturedReferences(std::string_view article) {
    std::vector<std::string> captured;
    for (FoundReference& f : FindImageReferences(article, DetectArticleCharset(article)))
        captured.push_back(std::move(f.asWritten));
    return captured;
}

bool ArticleScanner::IsExcluded(const std::string& address) {
    return hasExclusions_ && exclusion_.Execute(address) > 0;
}

ArticleQueue ArticleScanner::ScanArticle(std::string_view article, std::string_view oldDomain) {
    std::function<bool(const std::string&)> excluded;
    // With no exclusions the function stays empty, which is what ClassifyReferences receives.
    if (hasExclusions_) excluded = [this](const std::string& a) { return IsExcluded(a); };
    ArticleCharset charset = DetectArticleCharset(article);
    return ClassifyReferences(FindImageReferences(article, charset), charset, oldDomain, excluded);
}

} // namespace tuji
