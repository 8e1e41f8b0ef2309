// The value list editor's "key=value" view of its entries: lines split at
// their first '=', keys by row, values by key, and both columns on screen.
#include <QAbstractItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/ValEdit.h"

namespace {

TEST(ValueListEditor, LinesSplitAtTheFirstEqualsSign)
{
    TForm form(nullptr);
    auto* e = new TValueListEditor(&form);
    e->SetParent(&form);
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"FFT points =", "FFT points ", ""},
        {"Resolution=10.77Hz", "Resolution", "10.77Hz"},
        {"Formula=a=b", "Formula", "a=b"},  // only the first '=' ends the key
        {"No mark", "No mark", ""},
        {"=lonely value", "", "lonely value"},
    };
    for (const auto& c : cases)
        e->AddString(c.line);
    ASSERT_EQ(e->StringsCount(), 5);
    ASSERT_EQ(e->RowCount(), 6);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(e->Keys(i + 1), cases[i].key);
        EXPECT_EQ(e->Value(i + 1), cases[i].value);
        const String expected = String(cases[i].key) + "=" + cases[i].value;
        EXPECT_EQ(e->Strings(i), expected);
    }
    EXPECT_EQ(e->Strings(5), "");
    EXPECT_EQ(e->Strings(-1), "");

    // The widget shows the key and the value in their own columns.
    const QAbstractItemModel* model = static_cast<QTableView*>(e->Widget())->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "Resolution");
    EXPECT_EQ(model->data(model->index(1, 1)).toString().toStdString(), "10.77Hz");
}

TEST(ValueListEditor, ValuesByKeyTakeTheFirstEntryAndAppendUnknownKeys)
{
    TForm form(nullptr);
    auto* e = new TValueListEditor(&form);
    e->SetParent(&form);
    e->SetTitleCaptions("Option", "Value");
    e->AddString("Resolution=");
    e->AddString("Bits=");
    e->AddString("Resolution=");
    e->SetValues("Resolution", "10.77Hz");
    EXPECT_EQ(e->Value(1), "10.77Hz");
    EXPECT_EQ(e->Value(3), "");  // the second entry of the same key is left alone
    EXPECT_EQ(e->Values("Resolution"), "10.77Hz");
    EXPECT_EQ(e->Values("Missing"), "");
    e->SetValues("Missing", "x");
    ASSERT_EQ(e->StringsCount(), 4);
    EXPECT_EQ(e->Strings(3), "Missing=x");

    const QAbstractItemModel* model = static_cast<QTableView*>(e->Widget())->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Option");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Value");
}

}  // namespace
