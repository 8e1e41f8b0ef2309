#pragma once
// A value list editor: a two-column grid of key and value texts under a
// title row, one row per entry. Rows are counted as the class library does:
// row 0 is the title row, entries are rows 1 .. RowCount() - 1. Cells are
// shown, not edited; code changes the entries. Changes from code run no
// handler; a click on a row reports OnClick after the row is selected.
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
    // The selected entry, 0 for none.
    int Row() const;
    void SetRow(int row);

private:
    class Model;
    Model* FModel = nullptr;  // owned by the widget
    std::vector<String> FKeys, FValues;
    String FTitles[2];
};
