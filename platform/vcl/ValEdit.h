#pragma once
// A value list editor: a two-column grid of key and value texts under a
// title row, one row per entry. Rows are counted as the class library does:
// row 0 is the title row, entries are rows 1 .. RowCount() - 1. Cells are
// shown, not edited; code changes the entries. Changes from code run no
// handler; a click on a row reports OnClick after the row is selected.
// As in the class library, the entries can also be read and written as
// "key=value" lines (Strings), keys by row (Keys) and values by key (Values).
#include <vector>

#include "vcl/Controls.h"

class TValueListEditor : public TWinControl {
public:
    explicit TValueListEditor(TComponent* owner);
    ~TValueListEditor() override;

    void SetTitleCaptions(const String& key, const String& value);
    String TitleCaption(int column) const;

    // The title row plus one row per entry.
    int RowCount() const { return static_cast<int>(FKeys.size()) + 1; }
    String Key(int row) const;    // "" outside 1 .. RowCount() - 1
    String Value(int row) const;
    void SetValue(int row, const String& value);
    // Inserts before entry row (1 .. RowCount(); RowCount() appends).
    void InsertRow(int row, const String& key, const String& value);
    void AppendRow(const String& key, const String& value) { InsertRow(RowCount(), key, value); }
    void DeleteRow(int row);
    // The first entry whose key is the text; false when there is none.
    bool FindRow(const String& key, int& row) const;
    // Replaces every entry at once (fast for long lists).
    void Assign(std::vector<String> keys, std::vector<String> values);
    void Clear();
    // The entries as "key=value" lines, 0-based: Strings(i) is row i + 1.
    int StringsCount() const { return static_cast<int>(FKeys.size()); }
    String Strings(int index) const;
    // Appends a line; the key ends at its first '=' (a line without one is
    // all key, with an empty value).
    void AddString(const String& line);
    String Keys(int row) const { return Key(row); }
    // The value of the first entry with that key, "" when there is none.
    String Values(const String& key) const;
    // Sets the first entry with that key; appends an entry when there is none.
    void SetValues(const String& key, const String& value);
    // The selected entry, 0 for none.
    int Row() const;
    void SetRow(int row);

private:
    class Model;
    Model* FModel = nullptr;  // owned by the widget
    std::vector<String> FKeys, FValues;
    String FTitles[2];
};
