/*
 * Keeps a list of keys and values in two parallel vectors and shows it in a QTableView through a
 * model that reads those vectors in place. Callers count entries from 1, the vectors and the model
 * from 0, so the methods shift by one at that border. The two vectors must keep the same length,
 * and a change to either has to be announced to the model, or the view would show stale rows.
 */
#include "vcl/ValEdit.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "vcl/ControlSupport.h"

using vcl_support::Q;

// Serves the entries straight from the control's vectors, so that a list of
// ten thousand points costs no widget items.
class TValueListEditor::Model : public QAbstractTableModel {
public:
    explicit Model(TValueListEditor* owner) : QAbstractTableModel(nullptr), FOwner(owner) {}
    int rowCount(const QModelIndex& parent) const override
    {
        // The table is flat: Qt also asks for the children of a cell, and those must count as
        // none.
        return parent.isValid() ? 0 : static_cast<int>(FOwner->FKeys.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The tool tip repeats the cell's text, so a text cut off by a narrow column can still be
        // read.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const auto r = static_cast<std::size_t>(index.row());
        if (r >= FOwner->FKeys.size())
            return {};
        return Q(index.column() == 0 ? FOwner->FKeys[r] : FOwner->FValues[r]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
            return {};
        return Q(FOwner->FTitles[section]);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // The begin and end calls are protected in Qt's base class, so these wrappers open them to the
    // editor. Each pair must enclose the change to the vectors.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(int row) { beginInsertRows({}, row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int row) { beginRemoveRows({}, row, row); }
    void EndRemove() { endRemoveRows(); }
    void Changed(int row) { dataChanged(index(row, 1), index(row, 1)); }
    void TitlesChanged() { headerDataChanged(Qt::Horizontal, 0, 1); }

private:
    TValueListEditor* FOwner;
};

namespace {

QTableView* View(const TValueListEditor* e)
{
    return static_cast<QTableView*>(e->Widget());
}

}  // namespace

TValueListEditor::TValueListEditor(TComponent* owner) : TWinControl(owner, new QTableView)
{
    FColor = clWindow;
    QTableView* view = View(this);
    FModel = new Model(this);
    // setModel does not take ownership; with the view as its parent the model is deleted along
    // with it.
    FModel->setParent(view);
    view->setModel(FModel);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setHighlightSections(false);
    FNativeClick = true;
    // clicked comes from the mouse, so a selection made by SetRow does not get here.
    QObject::connect(view, &QTableView::clicked, Context(), [this](const QModelIndex&) { DispatchEvent(OnClick, this); });
}

TValueListEditor::~TValueListEditor()
{
    DetachEvents();
}

void TValueListEditor::SetTitleCaptions(const String& key, const String& value)
{
    FTitles[0] = key;
    FTitles[1] = value;
    FModel->TitlesChanged();
}

String TValueListEditor::TitleCaption(int column) const
{
    return column == 0 || column == 1 ? FTitles[column] : String();
}

String TValueListEditor::Key(int row) const
{
    // With three entries RowCount() is 4: row 3 reads FKeys[2], rows 0 and 4 give an empty text.
    return row >= 1 && row < RowCount() ? FKeys[static_cast<std::size_t>(row - 1)] : String();
}

String TValueListEditor::Value(int row) const
{
    return row >= 1 && row < RowCount() ? FValues[static_cast<std::size_t>(row - 1)] : String();
}

void TValueListEditor::SetValue(int row, const String& value)
{
    if (row < 1 || row >= RowCount())
        return;
    FValues[static_cast<std::size_t>(row - 1)] = value;
    FModel->Changed(row - 1);
}

void TValueListEditor::InsertRow(int row, const String& key, const String& value)
{
    // A row out of range appends: with three entries, row 0 or 9 becomes 4 and at is 3, the end of
    // both vectors.
    if (row < 1 || row > RowCount())
        row = RowCount();
    const int at = row - 1;
    FModel->BeginInsert(at);
    FKeys.insert(FKeys.begin() + at, key);
    FValues.insert(FValues.begin() + at, value);
    FModel->EndInsert();
}

void TValueListEditor::DeleteRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    const int at = row - 1;
    FModel->BeginRemove(at);
    FKeys.erase(FKeys.begin() + at);
    FValues.erase(FValues.begin() + at);
    FModel->EndRemove();
}

bool TValueListEditor::FindRow(const String& key, int& row) const
{
    // A linear search; row is written only on a match.
    for (std::size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == key) {
            row = static_cast<int>(i) + 1;
            return true;
        }
    return false;
}

String TValueListEditor::Strings(int index) const
{
    return index >= 0 && index < StringsCount() ? Key(index + 1) + "=" + Value(index + 1) : String();
}

void TValueListEditor::AddString(const String& line)
{
    // "a=b=c" splits into the key "a" and the value "b=c".
    const std::size_t mark = line.find('=');
    if (mark == String::npos)
        AppendRow(line, String());
    else
        AppendRow(line.substr(0, mark), line.substr(mark + 1));
}

String TValueListEditor::Values(const String& key) const
{
    int row = 0;
    return FindRow(key, row) ? Value(row) : String();
}

void TValueListEditor::SetValues(const String& key, const String& value)
{
    int row = 0;
    if (FindRow(key, row))
        SetValue(row, value);
    else
        AppendRow(key, value);
}

void TValueListEditor::Assign(std::vector<String> keys, std::vector<String> values)
{
    // Keeps the vectors parallel: three keys with two values get an empty third value, and surplus
    // values are dropped. It must run before keys is moved from.
    values.resize(keys.size());
    // A reset also drops the view's current row, so Row() gives 0 afterwards.
    FModel->BeginReset();
    FKeys = std::move(keys);
    FValues = std::move(values);
    FModel->EndReset();
}

void TValueListEditor::Clear()
{
    Assign({}, {});
}

int TValueListEditor::Row() const
{
    const QModelIndex current = View(this)->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TValueListEditor::SetRow(int row)
{
    QTableView* view = View(this);
    // Blocks the view's own signals only; the selection model is a separate object, so the
    // highlight still follows.
    QSignalBlocker block(view);
    // A row without an entry, 0 included, clears the selection, after which Row() returns 0.
    if (row < 1 || row >= RowCount()) {
        view->clearSelection();
        view->setCurrentIndex({});
        return;
    }
    view->selectRow(row - 1);
    view->scrollTo(FModel->index(row - 1, 0));
}
