#pragma once
// A read-only rich-text box: shows a rich-text file (read by vcl/RichText.h)
// with its paragraphs, indents, spacing and character formats, or plain
// lines.
#include "vcl/Controls.h"
#include "vcl/RichText.h"

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);

    void Clear();
    // Adds one plain line at the end.
    void AddLine(const String& line);
    // Reads the file as rich text; false (the box unchanged) with the reason
    // when the file rule refuses it (not a regular file, larger than
    // file_rules::HelpTopicCap) or it cannot be read.
    bool LoadFromFile(const String& path, String& reason);
    // Shows rich text given as bytes.
    void LoadRichText(std::string_view rtf);
    // The text shown, paragraphs joined by '\n'.
    String PlainText() const;
    // The document the last load showed.
    const richtext::Document& Document() const { return FDocument; }

protected:
    String GetText() const override { return PlainText(); }
    void SetTextValue(const String& text) override;

private:
    richtext::Document FDocument;
};
