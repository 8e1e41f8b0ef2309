/*
 * Shows rich text or plain lines in a read-only Qt text edit. LoadFromFile reads the bytes and
 * passes them to LoadRichText, which parses them into FDocument and then builds the edit's content
 * paragraph by paragraph. FDocument describes the last rich text load: Clear and SetTextValue
 * empty it, AddLine leaves it as it is, and PlainText reads the widget instead.
 */
#include "vcl/RichEdit.h"

#include "vcl/FileRules.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Twips (1/1440 inch) to pixels at 96 pixels per inch.
double Pixels(int twips) { return twips / 15.0; }

}  // namespace

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, new QTextEdit)
{
    FColor = clWindow;
    auto* e = static_cast<QTextEdit*>(Widget());
    e->setReadOnly(true);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TRichEdit::Clear()
{
    FDocument = richtext::Document{};
    static_cast<QTextEdit*>(Widget())->clear();
}

void TRichEdit::AddLine(const String& line) { static_cast<QTextEdit*>(Widget())->append(QString::fromStdString(line)); }

void TRichEdit::SetTextValue(const String& text)
{
    Clear();
    static_cast<QTextEdit*>(Widget())->setPlainText(QString::fromStdString(text));
}

bool TRichEdit::LoadFromFile(const String& path, String& reason)
{
    std::string bytes;
    // Read before anything is cleared, so a refused or failed read leaves the box and FDocument as
    // they were.
    if (!file_rules::ReadWholeFile(path, file_rules::HelpTopicCap, bytes, reason))
        return false;
    LoadRichText(bytes);
    return true;
}

void TRichEdit::LoadRichText(std::string_view rtf)
{
    FDocument = richtext::Parse(rtf);
    auto* e = static_cast<QTextEdit*>(Widget());
    e->clear();
    QTextDocument* doc = e->document();
    QTextCursor cursor(doc);
    const QFont base = e->font();
    bool first = true;
    for (const richtext::Paragraph& p : FDocument.paragraphs) {
        QTextBlockFormat block;
        // A left indent of 720 twips gives 48 pixels. Negative margins are raised to 0, but the
        // first-line indent keeps its sign for hanging indents.
        block.setLeftMargin(Pixels(std::max(p.leftIndent, 0)));
        block.setTextIndent(Pixels(p.firstIndent));
        block.setRightMargin(Pixels(std::max(p.rightIndent, 0)));
        block.setTopMargin(Pixels(std::max(p.spaceBefore, 0)));
        block.setBottomMargin(Pixels(std::max(p.spaceAfter, 0)));
        // A cleared document already holds one empty block; inserting another for the first
        // paragraph would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const richtext::Run& r : p.runs) {
            QTextCharFormat format;
            QFont font = base;
            // A font number that is unset, past the table or without a name keeps the widget's own
            // family.
            if (r.font >= 0 && std::size_t(r.font) < FDocument.fonts.size() && !FDocument.fonts[r.font].empty())
                font.setFamily(QString::fromStdString(FDocument.fonts[r.font]));
            font.setPointSizeF(r.halfPoints / 2.0);
            font.setBold(r.bold);
            font.setItalic(r.italic);
            font.setUnderline(r.underline);
            format.setFont(font);
            if (r.coloured)
                format.setForeground(QColor(int((r.colour >> 16) & 0xFF), int((r.colour >> 8) & 0xFF),
                                            int(r.colour & 0xFF)));
            cursor.insertText(QString::fromUtf16(r.text.data(), qsizetype(r.text.size())), format);
        }
    }
    e->moveCursor(QTextCursor::Start);
}

String TRichEdit::PlainText() const
{
    return static_cast<QTextEdit*>(Widget())->toPlainText().toStdString();
}
