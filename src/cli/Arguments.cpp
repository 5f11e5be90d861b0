/*
 * Sorts command words against a list of OptionSpec into flags, option values and plain words,
 * stopping at the first bad option with a message. Options are stored under their long name, so
 * Has and Value take the long name even when the short one was typed.
 */
#include "cli/Arguments.h"

namespace tuji {

namespace {

const OptionSpec* FindSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (spec.name == name || (!spec.shortName.empty() && spec.shortName == name)) return &spec;
    return nullptr;
}

} // namespace

bool Arguments::Has(const std::string& name) const {
    return flags_.count(name) > 0 || values_.count(name) > 0;
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Arguments::Parse(const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& specs) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty word, or any word not starting with '-', is a plain word; after "--", every
        // word is.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            words_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> attached;
        const size_t equals = arg.find('=');
        // Only long options split at '='; "-o=x" is looked up whole and reported as unknown.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        const OptionSpec* spec = FindSpec(specs, name);
        if (!spec) return "未知选项：" + name;
        if (!spec->takesValue) {
            if (attached) return "选项 " + spec->name + " 不带值";
            flags_.insert(spec->name);
            continue;
        }
        if (!attached) {
            if (i + 1 >= args.size()) return "选项 " + spec->name + " 缺少值";
            // The next word is taken as the value even when it starts with '-': "--output --quiet"
            // stores "--quiet" as the folder.
            attached = args[++i];
        }
        // A repeated option overwrites the earlier value, so the last one wins.
        values_[spec->name] = *attached;
    }
    return {};
}

} // namespace tuji
