#pragma once

// A manual page and its roff form. A page is written by hand in man text, a
// small plain-text form (ParseManText), or put together from a program's
// --help (MakeCliDocs.cpp); both become roff through WriteRoff.

#include <iosfwd>
#include <string>
#include <vector>

namespace ombrelux {

struct TManBlock {
    enum class TKind { Paragraph, Definition, Example };
    TKind Kind = TKind::Paragraph;
    std::string Term;                // a definition's term
    std::string Text;                // a paragraph's or a definition's text
    std::vector<std::string> Lines;  // an example's lines, as they are shown
};

struct TManSection {
    std::string Title;
    bool Subsection = false;
    std::vector<TManBlock> Blocks;
};

struct TManPage {
    std::string Name;     // "ombrelux-cli"
    std::string Section;  // "1"
    std::string Date;     // "2026-12-15"
    std::string Source;   // "Ombrelux 0.1.0"
    std::string Manual;   // "User Commands"
    std::vector<TManSection> Sections;
};

// Man text, line by line:
//   "# TITLE"           a section;  "## Title"  a subsection
//   "    text"          a line of an example, shown as it is
//   "TERM" then ": text" lines     a definition
//   anything else       a paragraph, ended by a blank line
// In paragraphs and definitions **text** is bold and _text_ italic.
// Throws std::runtime_error on text outside a section.
std::vector<TManSection> ParseManText(const std::string& text);

// `text` to be shown in bold or in italics, inside a block's text or term.
std::string Bold(const std::string& text);
std::string Italic(const std::string& text);

void WriteRoff(std::ostream& out, const TManPage& page);

}  // namespace ombrelux
