#pragma once

// The words after the command: options ("--name value", "--name=value",
// "--flag") and the rest in their order. "--" ends the options; a lone "-"
// is an ordinary word (standard input). Everything stays as typed (UTF-8).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tuji {

struct OptionSpec {
    std::string name; // "--output"
    bool takesValue = false;
    std::string shortName = {}; // "-o", optional
};

class Arguments {
public:
    bool Has(const std::string& name) const;
    // The last value given for the option.
    std::optional<std::string> Value(const std::string& name) const;
    const std::vector<std::string>& Words() const { return words_; }

    // Fills the arguments from `args`; gives the one-line complaint (UTF-8)
    // about the first word that is no known option, or empty text.
    std::string Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::vector<std::string> words_;
};

} // namespace tuji
