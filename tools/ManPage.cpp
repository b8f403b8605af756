/*
 * Turns manual text in a small markup into roff with the man macros. ParseManText splits the text
 * into sections holding paragraphs, definitions and examples, and WriteRoff prints a page made of
 * such sections. Between the two, font changes travel as control characters inside the text, so
 * that Roff can escape the backslashes of the text itself and still write font escapes of its own.
 * Text before the first heading, an unclosed font change or a definition without its term throws
 * std::runtime_error.
 */
#include "tools/ManPage.h"
#include "tools/DocText.h"

#include <ostream>
#include <sstream>
#include <stdexcept>

namespace ombrelux {

namespace {

// Font changes inside a text, between the markup and the roff escapes.
constexpr char BoldOn = '\x01';
constexpr char ItalicOn = '\x02';
// Ends bold and italic alike: both go back to the roman font, \fR.
constexpr char FontOff = '\x03';

// **bold** and _italic_; an underscore inside a word stays as it is.
std::string ReadMarkup(const std::string& text) {
    std::string result;
    bool bold = false;
    bool italic = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "**") == 0) {
            bold = !bold;
            result += bold ? BoldOn : FontOff;
            ++i;
            continue;
        }
        if (text[i] == '_') {
            // In "_car_names_, " the first underscore opens, the second stays since an "n" follows
            // it, and the third closes before the comma. In "car_names" nothing opens, as a letter
            // stands before the underscore.
            const bool opens = !italic && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(') && i + 1 < text.size() &&
                               text[i + 1] != ' ';
            const bool closes = italic && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == ',' ||
                                           text[i + 1] == '.' || text[i + 1] == ')' || text[i + 1] == ';');
            if (opens || closes) {
                italic = !italic;
                result += italic ? ItalicOn : FontOff;
                continue;
            }
        }
        result += text[i];
    }
    // ParseManText passes one source line at a time, so a font change has to close on the line it
    // opens on.
    if (bold || italic) throw std::runtime_error("unclosed font change in: " + text);
    return result;
}

// Roff for a text line: backslashes and hyphens escaped, the font changes as
// escapes, and a leading control character made harmless.
std::string Roff(const std::string& text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '\\': result += "\\e"; break;
        // A plain hyphen may be typeset as a typographic one; \- keeps option names such as
        // --count searchable and fit to copy.
        case '-': result += "\\-"; break;
        case BoldOn: result += "\\fB"; break;
        case ItalicOn: result += "\\fI"; break;
        case FontOff: result += "\\fR"; break;
        default: result += c;
        }
    }
    // Roff takes a line starting with . or ' as a request. The zero-width \& in front makes it
    // text.
    if (!result.empty() && (result.front() == '.' || result.front() == '\'')) result.insert(0, "\\&");
    return result;
}

std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += Roff(text);
    quoted += '"';
    return quoted;
}

}  // namespace

// These give the same marks as ReadMarkup, not roff escapes, whose backslash Roff would print
// literally.
std::string Bold(const std::string& text) { return BoldOn + text + FontOff; }
std::string Italic(const std::string& text) { return ItalicOn + text + FontOff; }

std::vector<TManSection> ParseManText(const std::string& text) {
    std::vector<TManSection> sections;
    std::istringstream stream(text);
    std::string line;
    // Points into the Blocks of the last section, which may move when a block is added. So a new
    // block replaces it at once, and a heading or a blank line clears it.
    TManBlock* open = nullptr;  // the paragraph or definition that goes on
    int openLines = 0;
    auto add = [&](TManBlock block) -> TManBlock& {
        if (sections.empty()) throw std::runtime_error("text before the first section: " + line);
        sections.back().Blocks.push_back(std::move(block));
        return sections.back().Blocks.back();
    };
    while (std::getline(stream, line)) {
        if (StartsWith(line, "## ") || StartsWith(line, "# ")) {
            const bool sub = StartsWith(line, "## ");
            // Titles skip ReadMarkup, so asterisks and underscores in them stay as typed.
            sections.push_back({Trim(line.substr(sub ? 3 : 2)), sub, {}});
            open = nullptr;
        } else if (Trim(line).empty()) {
            open = nullptr;
        } else if (StartsWith(line, "    ")) {
            TManBlock* example = sections.empty() || sections.back().Blocks.empty() ? nullptr
                                                                                      : &sections.back().Blocks.back();
            // Indented lines share one example until a blank line, which clears `open`, or other
            // text comes between.
            if (example == nullptr || example->Kind != TManBlock::TKind::Example || open != example) {
                TManBlock block;
                block.Kind = TManBlock::TKind::Example;
                example = &add(std::move(block));
            }
            // Only the four marking spaces go: a line indented by six keeps two. Markup is not
            // read here.
            example->Lines.push_back(line.substr(4));
            open = example;
        } else if (StartsWith(line, ": ")) {
            // The term is a paragraph of exactly one line, which becomes the definition in place.
            // A second ": " line right after it throws, as the block is no longer a paragraph.
            if (open == nullptr || open->Kind != TManBlock::TKind::Paragraph || openLines != 1)
                throw std::runtime_error("a definition needs its term on the line above: " + line);
            open->Kind = TManBlock::TKind::Definition;
            open->Term = open->Text;
            open->Text = ReadMarkup(Trim(line.substr(2)));
        } else if (open != nullptr && open->Kind != TManBlock::TKind::Example) {
            open->Text += ' ';
            open->Text += ReadMarkup(Trim(line));
            ++openLines;
        } else {
            TManBlock block;
            block.Text = ReadMarkup(Trim(line));
            open = &add(std::move(block));
            openLines = 1;
        }
    }
    return sections;
}

void WriteRoff(std::ostream& out, const TManPage& page) {
    out << ".\\\" -*- coding: UTF-8 -*-\n";
    std::string upper;
    for (const char c : page.Name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    out << ".TH " << Quoted(upper) << ' ' << Quoted(page.Section) << ' ' << Quoted(page.Date) << ' '
        << Quoted(page.Source) << ' ' << Quoted(page.Manual) << '\n';
    for (const auto& section : page.Sections) {
        out << (section.Subsection ? ".SS " : ".SH ") << Quoted(section.Title) << '\n';
        for (const auto& block : section.Blocks) {
            switch (block.Kind) {
            case TManBlock::TKind::Paragraph:
                out << ".PP\n" << Roff(block.Text) << '\n';
                break;
            case TManBlock::TKind::Definition:
                // .TP takes the next output line as the term and what follows as its indented
                // text, so the term must stay on one line.
                out << ".TP\n" << Roff(block.Term) << '\n' << Roff(block.Text) << '\n';
                break;
            case TManBlock::TKind::Example:
                // .nf keeps the line breaks of the example; .fi and .RE then restore filling and
                // indentation.
                out << ".PP\n.RS 4\n.nf\n";
                for (const auto& line : block.Lines) out << (line.empty() ? "\\&" : Roff(line)) << '\n';
                out << ".fi\n.RE\n";
                break;
            }
        }
    }
}

}  // namespace ombrelux
