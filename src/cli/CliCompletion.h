#pragma once

// What a shell completes an argument of ombrelux-cli with, declared where the
// argument is added: ->check(Completes(TCompletion::File)).
// tools/MakeCompletions.cpp writes the completions from it. The validator is
// switched off and has no description: it checks nothing and leaves --help
// as it is.

#include <string>

#include <CLI/CLI.hpp>

namespace ombrelux {

// A car: a record index or internal name of the command's first file.
enum class TCompletion { None, File, Field, Car };

inline std::string CompletionValidatorName(TCompletion completion) {
    constexpr const char* names[] = {"none", "file", "field", "car"};
    return std::string("completes ") + names[static_cast<int>(completion)];
}

inline CLI::Validator Completes(TCompletion completion) {
    return CLI::Validator([](std::string&) { return std::string(); }, "", CompletionValidatorName(completion))
        .active(false);
}

inline TCompletion CompletionOf(CLI::Option& option) {
    for (const TCompletion completion : {TCompletion::File, TCompletion::Field, TCompletion::Car}) {
        try {
            option.get_validator(CompletionValidatorName(completion));
            return completion;
        } catch (const CLI::OptionNotFound&) {
        }
    }
    return TCompletion::None;
}

}  // namespace ombrelux
