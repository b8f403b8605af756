// The shell completions the build makes for ombrelux-cli, tried in bash as
// bash calls them (the words typed so far, the last one being completed), in
// zsh through its line editor on a terminal of its own, and in fish through
// `complete -C`. Each runs in a folder with two vehicle files and the tool
// on PATH.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "Shell.h"
#include "data/FieldCatalogue.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

// A car name that runs a command wherever the shell expands it.
const std::string Trap = "Big $(touch pwned)'\"*";

// my-cars.bin, "the garage/cars.bin" and bin/ombrelux-cli: the build's tool,
// or a stand-in that leaves the file "ran" behind and lists the one car
// "stand-in".
class TCompletionFolder {
public:
    explicit TCompletionFolder(bool standIn = false) {
        TVehicleFileBuilder mine;
        for (const auto& name : {"fordtco", "fordtFor", "alfa", Trap.c_str(), "miller"}) mine.AddCar(name);
        mine.Save(Dir.File("my-cars.bin"));
        std::filesystem::create_directory(Dir.File("the garage"));
        TVehicleFileBuilder garage;
        for (const auto& name : {"taxi", "tank"}) garage.AddCar(name);
        garage.Save(Dir.File("the garage/cars.bin"));
        std::filesystem::create_directory(Dir.File("bin"));
        const std::string tool = Dir.File("bin/ombrelux-cli");
        if (standIn) {
            std::ofstream(tool) << "#!/bin/sh\ntouch '" << Dir.File("ran") << "'\necho stand-in\n";
            std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        } else {
            std::filesystem::create_symlink(OMBRELUX_CLI_PATH, tool);
        }
    }
    ~TCompletionFolder() { EXPECT_FALSE(std::filesystem::exists(Dir.File("pwned"))) << "a car name was run"; }

    // The start of a bash, zsh or fish script: into the folder, the tool on PATH.
    std::string Enter() const { return "cd '" + Dir.Path() + "' && PATH='" + Dir.File("bin") + "':\"$PATH\"\n"; }
    std::string EnterFish() const { return "cd '" + Dir.Path() + "'; and set -x PATH '" + Dir.File("bin") + "' $PATH\n"; }
    bool ToolRan() const { return std::filesystem::exists(Dir.File("ran")); }

    TTempDir Dir;
};

std::string SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Doc(const std::string& name) { return std::string(OMBRELUX_DOC_DIR) + "/" + name; }

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    lines.erase(std::remove(lines.begin(), lines.end(), ""), lines.end());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What bash offers after `words`. Bash splits words at "=", so "Weight=1300"
// is three words.
std::vector<std::string> BashOffers(const std::vector<std::string>& words, const TCompletionFolder& folder) {
    std::string line;
    for (const auto& word : words) line += " " + SingleQuoted(word);
    return Sorted(RunBash(folder.Enter() + "source '" + Doc("ombrelux-cli.bash") +
                          "'\n"
                          "COMP_WORDS=(" + line + ")\n"
                          "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n"
                          "_ombrelux_cli\n"
                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n"));
}

std::vector<std::string> BashOffers(const std::vector<std::string>& words) { return BashOffers(words, TCompletionFolder()); }

// The lines as zsh's line editor leaves them after Tab at their end: the
// one match inserted, quoted for the shell, or what all matches begin with.
// One zsh on a terminal of its own (zpty) takes the lines in turn, as its
// start with compinit is slow.
std::vector<std::string> ZshLines(const std::vector<std::string>& lines, const TCompletionFolder& folder) {
    std::vector<std::string> arguments{OMBRELUX_DOC_DIR, folder.Dir.File("zsh-line")};
    arguments.insert(arguments.end(), lines.begin(), lines.end());
    auto completed = RunScript(
        {"/usr/bin/env", "zsh", "-f"},
        folder.Enter() +
            "rm -f $2.*\n"
            "zmodload zsh/zpty\n"
            "zpty z zsh -f -i\n"
            "zpty -w z \"PS1=''; fpath=(${(q)1} \\$fpath); autoload -Uz compinit; compinit -u -D\"\n"
            "zpty -w z \"n=0; tab() { zle complete-word; print -r -- \\\"\\$BUFFER\\\" >${(q)2}.part; "
            "mv ${(q)2}.part ${(q)2}.\\$((++n)); BUFFER=; }; zle -N tab; bindkey '^I' tab\"\n"
            "for ((line = 3; line <= $#; line++)); do\n"
            "    zpty -w -n z \"${@[line]}\"$'\\t'\n"
            "    for i in {1..400}; do [[ -e $2.$((line - 2)) ]] && break; sleep 0.05; done\n"
            "    cat $2.$((line - 2)) 2>/dev/null || print '(zsh completed nothing in 20 s)'\n"
            "done\n"
            "zpty -d z\n",
        arguments);
    completed.resize(lines.size());
    return completed;
}

std::string ZshLine(const std::string& line, const TCompletionFolder& folder) { return ZshLines({line}, folder).front(); }

// What fish offers for the line, without the descriptions.
std::vector<std::string> FishOffers(const std::string& line, const TCompletionFolder& folder) {
    auto offers = RunScript({"/usr/bin/env", "fish", "--no-config"},
                            folder.EnterFish() + "source $argv[1]\ncomplete -C $argv[2]\n",
                            {Doc("ombrelux-cli.fish"), line});
    for (auto& offer : offers) offer = offer.substr(0, offer.find('\t'));
    return Sorted(offers);
}

std::vector<std::string> FishOffers(const std::string& line) { return FishOffers(line, TCompletionFolder()); }

struct TCompletionCase {
    const char* Name;
    std::vector<std::string> Words;
    std::vector<std::string> Offers;  // sorted
};

void PrintTo(const TCompletionCase& c, std::ostream* out) { *out << c.Name; }

class CompletionTest : public testing::TestWithParam<TCompletionCase> {};

TEST_P(CompletionTest, OffersWhatFitsTheWord) { EXPECT_EQ(BashOffers(GetParam().Words), GetParam().Offers); }

INSTANTIATE_TEST_SUITE_P(
    Bash, CompletionTest,
    testing::Values(
        TCompletionCase{"FieldOfSet", {"ombrelux-cli", "set", "FILE", "0", "Wei"}, {"Weight="}},
        TCompletionCase{"FieldAfterAnAssignment",
                        {"ombrelux-cli", "set", "FILE", "0", "Weight", "=", "1300", "Gea"},
                        {"GearFactor=", "GearSpeedFactor=", "Gears="}},
        TCompletionCase{"FieldAfterAnOption", {"ombrelux-cli", "set", "--backup", "FILE", "0", "FWD"}, {"FWDonoff="}},
        TCompletionCase{"FieldNamesKeepTheirCase", {"ombrelux-cli", "set", "FILE", "0", "wei"}, {}},
        TCompletionCase{"NoFieldForTheCar", {"ombrelux-cli", "set", "FILE", "Wei"}, {}},
        TCompletionCase{"NothingAfterTheEqualsSign", {"ombrelux-cli", "set", "FILE", "0", "Weight", "=", "1"}, {}},
        TCompletionCase{"FileOfSet", {"ombrelux-cli", "set", "my"}, {"my-cars.bin"}},
        TCompletionCase{"Command", {"ombrelux-cli", "s"}, {"set", "show"}},
        TCompletionCase{"TopOption", {"ombrelux-cli", "--v"}, {"--version"}},
        TCompletionCase{"CommandOptions", {"ombrelux-cli", "export", "FILE", "-"}, {"--csv", "--help", "--output", "-h", "-o"}},
        TCompletionCase{"OptionValueIsAFile", {"ombrelux-cli", "export", "FILE", "-o", "my"}, {"my-cars.bin"}},
        TCompletionCase{"TuneIsAFile", {"ombrelux-cli", "import", "FILE", "my"}, {"my-cars.bin"}},
        TCompletionCase{"CarOfShow", {"ombrelux-cli", "show", "my-cars.bin", "fordt"}, {"fordtFor", "fordtco"}},
        TCompletionCase{"CarsOfAFileInAQuotedFolder", {"ombrelux-cli", "show", "'the garage/cars.bin'", ""}, {"tank", "taxi"}},
        TCompletionCase{"CarsOfAFileInAnEscapedFolder", {"ombrelux-cli", "show", "the\\ garage/cars.bin", "tax"}, {"taxi"}},
        TCompletionCase{"CarAfterAnOption", {"ombrelux-cli", "copy", "--backup", "my-cars.bin", "mil"}, {"miller"}},
        TCompletionCase{"ToOfCopy", {"ombrelux-cli", "copy", "my-cars.bin", "miller", "al"}, {"alfa"}},
        TCompletionCase{"EveryCarOfExport", {"ombrelux-cli", "export", "-o", "out.json", "my-cars.bin", "alfa", "mil"}, {"miller"}},
        TCompletionCase{"NoCarOfAMissingFile", {"ombrelux-cli", "export", "-o", "out.json", "FILE", "fo"}, {}},
        TCompletionCase{"NoCarOfAFolder", {"ombrelux-cli", "show", "bin", "fo"}, {}},
        // The name as the shell must be given it after the way the word
        // begins: bare, in single quotes, in double quotes.
        TCompletionCase{"CarEscaped", {"ombrelux-cli", "show", "my-cars.bin", "Bi"}, {R"(Big\ \$\(touch\ pwned\)\'\"\*)"}},
        TCompletionCase{"CarEscapedAfterEscapes", {"ombrelux-cli", "show", "my-cars.bin", R"(Big\ \$)"},
                        {R"(Big\ \$\(touch\ pwned\)\'\"\*)"}},
        TCompletionCase{"CarInSingleQuotes", {"ombrelux-cli", "show", "my-cars.bin", "'Bi"}, {R"(Big $(touch pwned)'\''"*)"}},
        TCompletionCase{"CarInDoubleQuotes", {"ombrelux-cli", "show", "my-cars.bin", "\"Big $"}, {R"(Big \$(touch pwned)'\"*)"}}),
    [](const testing::TestParamInfo<TCompletionCase>& info) { return std::string(info.param.Name); });

TEST(CompletionFieldsTest, SetOffersEveryFieldOfTheCatalogue) {
    std::vector<std::string> fields;
    for (int field = 0; field < FieldCount; ++field) fields.push_back(std::string(FieldName(field)) + "=");
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(BashOffers({"ombrelux-cli", "set", "FILE", "0", ""}), fields);
    EXPECT_EQ(FishOffers("ombrelux-cli set FILE 0 "), fields);
}

// zsh and fish, given the line as typed: the line zsh leaves after Tab,
// the offers of fish.
struct TLineCase {
    const char* Name;
    std::string Line;
    std::string Zsh;
    std::vector<std::string> Fish;  // sorted
};

const std::vector<TLineCase> LineCases = {
    {"Command", "ombrelux-cli sh", "ombrelux-cli show ", {"show"}},
    {"File", "ombrelux-cli show my", "ombrelux-cli show my-cars.bin ", {"my-cars.bin"}},
    {"Field", "ombrelux-cli set my-cars.bin alfa Wei", "ombrelux-cli set my-cars.bin alfa Weight=", {"Weight="}},
    {"Car", "ombrelux-cli show my-cars.bin mil", "ombrelux-cli show my-cars.bin miller ", {"miller"}},
    {"CarEscaped", "ombrelux-cli show my-cars.bin Bi", R"(ombrelux-cli show my-cars.bin Big\ \$\(touch\ pwned\)\'\"\* )",
     {Trap}},
    {"CarInSingleQuotes", "ombrelux-cli show my-cars.bin 'Bi",
     R"(ombrelux-cli show my-cars.bin 'Big $(touch pwned)'\''"*' )", {Trap}},
    {"CarsOfAFileInAQuotedFolder", "ombrelux-cli show 'the garage/cars.bin' tax",
     "ombrelux-cli show 'the garage/cars.bin' taxi ", {"taxi"}},
    {"CarAfterAnOption", "ombrelux-cli show --json my-cars.bin al", "ombrelux-cli show --json my-cars.bin alfa ", {"alfa"}},
    {"ToOfCopy", "ombrelux-cli copy my-cars.bin miller al", "ombrelux-cli copy my-cars.bin miller alfa ", {"alfa"}},
    {"EveryCarOfExport", "ombrelux-cli export -o out.json my-cars.bin alfa mil",
     "ombrelux-cli export -o out.json my-cars.bin alfa miller ", {"miller"}},
    {"NoCarOfAMissingFile", "ombrelux-cli show missing.bin fo", "ombrelux-cli show missing.bin fo", {}},
};

TEST(LineCompletionTest, Zsh) {
    std::vector<std::string> lines;
    for (const auto& c : LineCases) lines.push_back(c.Line);
    const auto completed = ZshLines(lines, TCompletionFolder());
    for (std::size_t i = 0; i < LineCases.size(); ++i) EXPECT_EQ(completed[i], LineCases[i].Zsh) << LineCases[i].Name;
}

TEST(LineCompletionTest, Fish) {
    const TCompletionFolder folder;
    for (const auto& c : LineCases) EXPECT_EQ(FishOffers(c.Line, folder), c.Fish) << c.Name;
}

// Completing anything but a car of an existing file leaves the tool alone:
// a command, a file, an option or a field name costs no start of it.
TEST(CompletionCostTest, TheToolRunsOnlyForACarOfAFile) {
    const std::vector<std::vector<std::string>> others = {
        {"ombrelux-cli", "s"},
        {"ombrelux-cli", "show", "my"},
        {"ombrelux-cli", "show", "--j"},
        {"ombrelux-cli", "set", "my-cars.bin", "alfa", "Wei"},
        {"ombrelux-cli", "show", "missing.bin", ""},
        {"ombrelux-cli", "show", "bin", ""},
    };
    std::vector<std::string> lines;
    for (const auto& words : others) {
        std::string line;
        for (const auto& word : words) line += (line.empty() ? "" : " ") + word;
        lines.push_back(line);
    }
    const std::vector<std::string> car{"ombrelux-cli", "show", "my-cars.bin", ""};
    const std::string carLine = "ombrelux-cli show my-cars.bin ";

    const TCompletionFolder bash(true);
    for (const auto& words : others) BashOffers(words, bash);
    EXPECT_FALSE(bash.ToolRan());
    EXPECT_EQ(BashOffers(car, bash), std::vector<std::string>{"stand-in"});

    const TCompletionFolder zsh(true);
    ZshLines(lines, zsh);
    EXPECT_FALSE(zsh.ToolRan());
    EXPECT_EQ(ZshLine(carLine, zsh), carLine + "stand-in ");

    const TCompletionFolder fish(true);
    for (const auto& line : lines) FishOffers(line, fish);
    EXPECT_FALSE(fish.ToolRan());
    EXPECT_EQ(FishOffers(carLine, fish), std::vector<std::string>{"stand-in"});
}

}  // namespace
}  // namespace ombrelux::test
