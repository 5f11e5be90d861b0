#pragma once

// Writing into the results folder without ever following a link.
//
// "转存结果" and every folder under it are real folders: a link planted as
// one of them (or as a result file) could send an image or a rewritten
// article anywhere, over the source article itself. The folders are opened
// one by one from the article folder, each without following a link, and
// files are created and moved into place inside the folder so opened: a
// link found on the way makes that item fail; nothing is written through
// it. (The article folder itself is the user's choice and may be a link.)

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tuji {

enum class ResultWrite {
    Written,   // the file now stands complete under its name
    Identical, // a file of the same bytes was already there (images only)
    Failed,    // nothing written; see the problem text
};

// A folder under the article folder, reached without following links.
class ResultFolder {
public:
    // Opens base + "/" + relative ("/"- or "\"-separated, program text),
    // creating missing folders. On failure valid() is false and Problem()
    // says why, naming the folder relative to `base`.
    ResultFolder(std::string_view base, std::string_view relative);
    ~ResultFolder();
    ResultFolder(const ResultFolder&) = delete;
    ResultFolder& operator=(const ResultFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    const std::string& Problem() const { return problem_; }

    // An image under its content name: never replaces anything; a regular
    // file with the same bytes counts as Identical, anything else there
    // (a link, a folder, other bytes) fails.
    ResultWrite WriteNew(std::string_view name, std::string_view bytes, std::string* problem);
    // An image already complete in a temporary file of this folder: `save`
    // moves it to the path it is given, never replacing anything; `same`
    // says whether the file at a path holds the same bytes. What already
    // stands under the name is judged as by WriteNew.
    ResultWrite Adopt(std::string_view name, const std::function<bool(const std::string&)>& save,
                      const std::function<bool(const std::string&)>& same, std::string* problem);
    // The folder's path (program text), for the temporary files of Adopt.
    const std::string& Path() const { return path_; }

    // A rewritten article: replaces a regular file of that name (an earlier
    // run's result) in one step; a link or a folder there fails.
    ResultWrite Replace(std::string_view name, std::string_view bytes, std::string* problem);

private:
    int WriteTemporary(std::string_view bytes, std::string* tempName, std::string* problem);

    ResultWrite Existing(const std::string& fsName, const std::string& shown,
                         const std::function<bool()>& same, std::string* problem);

    int fd_ = -1;
    std::string path_;
    std::string shownPath_; // relative to the base, program text, for messages
    std::string problem_;
};

} // namespace tuji
