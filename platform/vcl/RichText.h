#pragma once
// A reader for rich-text files (the subset help topics use): paragraphs and
// line breaks, bold, italic and underline, font sizes, paragraph indents and
// spacing, the font and colour tables, "\'hh" characters of the ANSI code
// page and "\u" characters. Groups it does not know are skipped.
//
// It takes any input: unbalanced braces, deep nesting, cut escapes or huge
// "\bin" counts give at most part of the text. Its memory grows with the
// input only, never with the numbers written in it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

struct Run {
    std::u16string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;    // font size in half points
    int font = -1;          // index into Document::fonts, -1 the default
    std::uint32_t colour = 0;  // 0x00RRGGBB
    bool coloured = false;  // false: the reader's default colour
};

struct Paragraph {
    std::vector<Run> runs;
    int leftIndent = 0;       // twips
    int firstIndent = 0;      // twips, relative to the left indent
    int rightIndent = 0;      // twips
    int spaceBefore = 0;      // twips
    int spaceAfter = 0;       // twips
};

struct Document {
    std::vector<Paragraph> paragraphs;
    std::vector<std::string> fonts;  // names by font number (empty where none)
    // The text of every paragraph, paragraphs joined by '\n' (UTF-8).
    std::string PlainText() const;
};

// Nesting beyond this depth is read as text of the innermost group kept.
constexpr int MaxGroupDepth = 200;

Document Parse(std::string_view rtf);

}  // namespace richtext
