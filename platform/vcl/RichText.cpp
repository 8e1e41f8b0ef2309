/*
 * Turns rich text bytes into a Document of paragraphs and runs in one forward pass, and a Document
 * into UTF-8 plain text. Parse makes a Reader, whose Run hands braces to Push and Pop, backslashes
 * to ControlSymbol and other bytes, line breaks aside, to Character; control words go on through
 * ControlWord to Apply. Character state is saved at an opening brace and restored at the closing
 * one, and its destination decides whether characters become text, table entries or nothing. Stray
 * closing braces, cut escapes and unknown words are passed over without an error.
 */
#include "vcl/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace richtext {

namespace {

// Windows-1252 code points for bytes 0x80 .. 0x9F; the rest of the page is
// Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char16_t FromAnsi(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c); }

// Where the text of a group goes.
enum class Destination { Text, FontTable, ColourTable, Skip };

// Push copies this whole and Pop puts it back, so a nested group starts with its parent's look and
// destination and cannot change them for the text after it.
struct CharState {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    int font = -1;
    int colour = 0;  // index into the colour table, 0 the default
    int skipAfterUnicode = 1;
    Destination destination = Destination::Text;
};

// Not on the group stack: a closing brace leaves these settings in force until \pard or another
// paragraph word changes them.
struct ParaState {
    int leftIndent = 0, firstIndent = 0, rightIndent = 0, spaceBefore = 0, spaceAfter = 0;
};

constexpr std::size_t kMaxWordLength = 32;
constexpr int kMaxFontNumber = 4096;   // font numbers above this are not kept
constexpr std::size_t kMaxColours = 4096;

class Reader {
public:
    // The document holds at least one paragraph from here on, so Character and EndParagraph can
    // use back() without a check.
    explicit Reader(std::string_view in) : in_(in) { doc_.paragraphs.emplace_back(); }

    Document Run()
    {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                Push();
            } else if (c == '}') {
                ++pos_;
                Pop();
            } else if (c == '\\') {
                ++pos_;
                ControlSymbol();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else {
                ++pos_;
                Character(FromAnsi(static_cast<unsigned char>(c)));
            }
        }
        // A last paragraph without its end mark still counts; an empty one
        // after the last mark does not.
        if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty())
            doc_.paragraphs.pop_back();
        return std::move(doc_);
    }

private:
    void Push()
    {
        // Groups past the limit are counted, not saved, so that braces still pair up: after two
        // such groups the next two closing braces only count down, and the third restores a saved
        // state.
        if (depth_ >= MaxGroupDepth) {
            ++ignoredDepth_;
            return;
        }
        stack_.push_back(state_);
        ++depth_;
        groupStart_ = true;
    }

    void Pop()
    {
        groupStart_ = false;
        if (ignoredDepth_ > 0) {
            --ignoredDepth_;
            return;
        }
        if (stack_.empty())
            return;  // a closing brace too many
        const Destination leaving = state_.destination;
        state_ = stack_.back();
        stack_.pop_back();
        --depth_;
        // Leaving the table stores a last name that had no ';' after it. Closing one font's group
        // inside the table does not count as leaving.
        if (leaving == Destination::FontTable && state_.destination != Destination::FontTable)
            FinishFontName();
    }

    void ControlSymbol()
    {
        if (pos_ >= in_.size())
            return;  // a cut escape
        const char c = in_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            ControlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Character(char16_t(c));
            break;
        case '~':
            Character(0x00A0);
            break;
        case '-':
            break;  // optional hyphen
        case '_':
            Character(0x2011);
            break;
        case '*':
            // Groups nested in this one copy the Skip destination, so their text is dropped too,
            // until Pop brings back the outer destination.
            if (groupStart_)
                state_.destination = Destination::Skip;
            break;
        case '\'': {
            const int hi = pos_ < in_.size() ? HexDigit(in_[pos_]) : -1;
            const int lo = pos_ + 1 < in_.size() ? HexDigit(in_[pos_ + 1]) : -1;
            // A bad first digit is left to be read as ordinary input; a good first digit with a
            // bad second is dropped, so \'4g yields just g.
            if (hi < 0 || lo < 0) {
                pos_ = std::min(in_.size(), pos_ + (hi < 0 ? 0 : 1));
                break;
            }
            pos_ += 2;
            if (pendingSkip_ > 0) {
                --pendingSkip_;
                break;
            }
            Character(FromAnsi(static_cast<unsigned char>(hi * 16 + lo)));
            break;
        }
        case '\r':
        case '\n':
            EndParagraph();
            break;
        default:
            break;
        }
        groupStart_ = false;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void ControlWord()
    {
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
            // Letters past the cap are consumed but not kept. A word cut to 32 letters matches no
            // name known to Apply, the longest of which has 18.
            if (word.size() < kMaxWordLength)
                word += in_[pos_];
            ++pos_;
        }
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParam = true;
            if (param < 1000000000LL)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;  // the delimiting blank belongs to the word
        const int value = static_cast<int>(negative ? -param : param);
        // Taken before the flag is cleared: Apply needs to know whether this word opened its
        // group, and the next word must not count as the first.
        const bool first = groupStart_;
        groupStart_ = false;
        Apply(word, hasParam, value, first);
    }

    void Apply(const std::string& w, bool hasParam, int v, bool firstInGroup)
    {
        // \b and \b1 switch bold on, \b0 switches it off.
        const bool on = !hasParam || v != 0;
        if (w == "par" || w == "sect") {
            EndParagraph();
        } else if (w == "line") {
            Character(u'\n');
        } else if (w == "tab") {
            Character(u'\t');
        } else if (w == "pard") {
            para_ = ParaState{};
        } else if (w == "plain") {
            // \plain resets the look only. Without keeping the destination, a \plain inside a
            // skipped group would let its text through to the document.
            const Destination d = state_.destination;
            const int skip = state_.skipAfterUnicode;
            state_ = CharState{};
            state_.destination = d;
            state_.skipAfterUnicode = skip;
        } else if (w == "b") {
            state_.bold = on;
        } else if (w == "i") {
            state_.italic = on;
        } else if (w == "ul") {
            state_.underline = on;
        } else if (w == "ulnone") {
            state_.underline = false;
        } else if (w == "fs") {
            state_.halfPoints = hasParam ? std::clamp(v, 2, 3276) : 24;
        } else if (w == "f") {
            if (state_.destination == Destination::FontTable) {
                FinishFontName();
                fontNumber_ = hasParam ? v : -1;
            } else {
                state_.font = hasParam ? v : -1;
            }
        } else if (w == "cf") {
            state_.colour = hasParam ? std::max(v, 0) : 0;
        } else if (w == "li") {
            para_.leftIndent = Twips(v);
        } else if (w == "fi") {
            para_.firstIndent = Twips(v);
        } else if (w == "ri") {
            para_.rightIndent = Twips(v);
        } else if (w == "sb") {
            para_.spaceBefore = Twips(v);
        } else if (w == "sa") {
            para_.spaceAfter = Twips(v);
        } else if (w == "uc") {
            state_.skipAfterUnicode = std::clamp(v, 0, 16);
        } else if (w == "u") {
            // A negative value is the upper half of the 16-bit range.
            Character(static_cast<char16_t>(static_cast<std::uint16_t>(v)));
            // Set after the call above, or the character would be swallowed as its own fallback.
            // The return keeps the count alive; any other control word clears it below, so a short
            // fallback does not eat later text.
            pendingSkip_ = state_.skipAfterUnicode;
            return;
        } else if (w == "red" || w == "green" || w == "blue") {
            if (state_.destination == Destination::ColourTable) {
                const int shift = w == "red" ? 16 : (w == "green" ? 8 : 0);
                // Replaces one byte of a 0xRRGGBB value: \red255 and then \green128 give 0xFF0000
                // and then 0xFF8000.
                colourPending_ = (colourPending_ & ~(0xFFu << shift)) | (std::uint32_t(std::clamp(v, 0, 255)) << shift);
            }
        } else if (w == "bin") {
            // Binary data: skipped, never beyond the end of the input.
            const std::size_t n = hasParam && v > 0 ? static_cast<std::size_t>(v) : 0;
            // The data may hold braces and backslashes, so it must not reach Run's loop. With 10
            // bytes left, \bin500 skips 10.
            pos_ += std::min(n, in_.size() - pos_);
        } else if (w == "fonttbl") {
            state_.destination = Destination::FontTable;
        } else if (w == "colortbl") {
            state_.destination = Destination::ColourTable;
            colourPending_ = 0;
        } else if (firstInGroup && IsSkippedDestination(w)) {
            state_.destination = Destination::Skip;
        }
        pendingSkip_ = 0;
    }

    // The limit of 31680 twips is 22 inches either way.
    static int Twips(int v) { return std::clamp(v, -31680, 31680); }

    static bool IsSkippedDestination(const std::string& w)
    {
        static const char* const kSkipped[] = {"stylesheet", "info",     "pict",     "object",  "header",
                                               "footer",     "headerl",  "headerr",  "footerl", "footerr",
                                               "footnote",   "field",    "fldinst",  "listtable", "listoverridetable",
                                               "revtbl",     "rsidtbl",  "generator", "themedata", "colorschememapping",
                                               "latentstyles", "datastore", "xmlnstbl", "pgdsctbl", "filetbl"};
        for (const char* s : kSkipped)
            if (w == s)
                return true;
        return false;
    }

    void Character(char16_t c)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        switch (state_.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (c == u';')
                FinishFontName();
            else if (fontName_.size() < 256)
                fontName_ += c < 0x80 ? char(c) : '?';
            return;
        case Destination::ColourTable:
            if (c == u';') {
                if (colours_.size() < kMaxColours)
                    colours_.push_back(colourPending_);
                colourPending_ = 0;
            }
            return;
        case Destination::Text:
            break;
        }
        Paragraph& p = doc_.paragraphs.back();
        if (p.runs.empty())
            TakeParagraphLook(p);
        // A run starts only when a character arrives with a different look, so a\b b\b0 c makes
        // three runs, while format words with no text between them make none.
        if (p.runs.empty() || !SameLook(p.runs.back()))
            p.runs.push_back(NewRun());
        p.runs.back().text += c;
    }

    // The colour is resolved here, so a colour table must come before the text that uses it. The
    // font stays a number, to be looked up in the document's fonts later.
    richtext::Run NewRun() const
    {
        richtext::Run r;
        r.bold = state_.bold;
        r.italic = state_.italic;
        r.underline = state_.underline;
        r.halfPoints = state_.halfPoints;
        r.font = state_.font;
        // Colour 0 and colours past the table are the default colour.
        if (state_.colour > 0 && std::size_t(state_.colour) < colours_.size()) {
            r.colour = colours_[std::size_t(state_.colour)];
            r.coloured = true;
        }
        return r;
    }

    // Compares resolved colours, so two table entries of equal value do not split a run.
    bool SameLook(const richtext::Run& r) const
    {
        const richtext::Run n = NewRun();
        return r.bold == n.bold && r.italic == n.italic && r.underline == n.underline &&
               r.halfPoints == n.halfPoints && r.font == n.font && r.colour == n.colour && r.coloured == n.coloured;
    }

    // A paragraph takes the paragraph settings in force at its first
    // character (or at its end mark when it is empty).
    void TakeParagraphLook(Paragraph& p) const
    {
        p.leftIndent = para_.leftIndent;
        p.firstIndent = para_.firstIndent;
        p.rightIndent = para_.rightIndent;
        p.spaceBefore = para_.spaceBefore;
        p.spaceAfter = para_.spaceAfter;
    }

    void EndParagraph()
    {
        if (state_.destination != Destination::Text)
            return;
        Paragraph& p = doc_.paragraphs.back();
        if (p.runs.empty())
            TakeParagraphLook(p);
        doc_.paragraphs.emplace_back();
    }

    // Called at ';', at the next \f and on leaving the table; clearing the number and name at the
    // end makes a repeated call harmless. Gaps in the numbering become empty names: storing font 3
    // first makes four entries. The number limit bounds that growth.
    void FinishFontName()
    {
        if (fontNumber_ >= 0 && fontNumber_ <= kMaxFontNumber && !fontName_.empty()) {
            std::string name = fontName_;
            while (!name.empty() && name.front() == ' ')
                name.erase(name.begin());
            if (doc_.fonts.size() <= std::size_t(fontNumber_))
                doc_.fonts.resize(std::size_t(fontNumber_) + 1);
            doc_.fonts[std::size_t(fontNumber_)] = name;
        }
        fontName_.clear();
        fontNumber_ = -1;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    Document doc_;
    CharState state_;
    ParaState para_;
    std::vector<CharState> stack_;
    int depth_ = 0;
    int ignoredDepth_ = 0;
    bool groupStart_ = false;
    int pendingSkip_ = 0;
    std::vector<std::uint32_t> colours_;
    std::uint32_t colourPending_ = 0;
    std::string fontName_;
    int fontNumber_ = -1;
};

// Encodes one 16-bit unit in one to three bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char16_t c)
{
    const unsigned u = c;
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else {
        // Lone surrogate halves are shown as the replacement character.
        const unsigned v = (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u;
        out += char(0xE0 | (v >> 12));
        out += char(0x80 | ((v >> 6) & 0x3F));
        out += char(0x80 | (v & 0x3F));
    }
}

}  // namespace

// The '\n' goes between paragraphs, not after the last. A \line inside a paragraph is also '\n',
// so the two look alike here.
std::string Document::PlainText() const
{
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            out += '\n';
        for (const richtext::Run& r : paragraphs[i].runs)
            for (char16_t c : r.text)
                AppendUtf8(out, c);
    }
    return out;
}

// The Document owns its strings, so the input bytes need to last only for this call.
Document Parse(std::string_view rtf) { return Reader(rtf).Run(); }

}  // namespace richtext
