#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The common behaviour of the program's multi-column lists: filling, clicks, keys and sorting.
namespace modCommon {

// Gives a list the look and header behaviour every list of the program has.
void PrepareListView(QTreeWidget* lv);
// Appends a column; a width of 0 twips holds data without showing it. Returns its 1-based index.
int AddColumn(QTreeWidget* lv, const QString& sText, int iWidth, Qt::Alignment alignment);
// Widens the list, where needed, so that its visible columns and a vertical scroll bar fit side by
// side: no heading is cut and no horizontal scroll bar covers the last row.
void FitListToColumns(QTreeWidget* lv);
// The width column iColumn (0-based) needs for its heading and the widest of sTexts at the list's
// font, with room for a row's icon in the first column.
int ColumnWidthForTexts(const QTreeWidget* lv, int iColumn, const QStringList& sTexts);
// The same in another type (a bold row's).
int ColumnWidthForTexts(const QTreeWidget* lv, int iColumn, const QStringList& sTexts, const QFont& font);
// Makes column iColumn (0-based) wide enough for its heading and for the widest of sTexts at the
// list's font, with room for a row's icon in the first column; with bGrowOnly a column that is wide
// enough already keeps its width.
void SizeColumnToTexts(QTreeWidget* lv, int iColumn, const QStringList& sTexts, bool bGrowOnly = false);
// No row is current, so no row shows the focus band before the user picks one.
void ClearCurrentRow(QTreeWidget* lv);
// Appends a row, or makes one for adding later when lv is nullptr; its further cells are filled by
// AddAnotherColumnValueToList in column order. iPlainTextColumn (0-based, -1 for none) names a
// column whose texts all have one fixed form of ASCII digits and signs, such as a hidden sort date:
// their plain order is the locale's order, so the row sorts by them without the locale's comparison.
QTreeWidgetItem* AddListItem(QTreeWidget* lv, const QString& sKey, const QString& sText, int iPlainTextColumn = -1);
void AddAnotherColumnValueToList(QTreeWidgetItem* item, const QString& sValue);

void StdListViewMouseUp(double y);
// The row under the last mouse release is highlighted; false when the release hit no row.
bool StdListViewClick(QTreeWidget* lv);
// After a key that moves to a row, the current row is highlighted; other keys change nothing.
// True when a row is highlighted.
bool StdListViewKeyUp(QTreeWidget* lv, int iKeyCode);
// Sorts by the clicked column (1-based); a second click on the same column reverses the order.
void StdListViewColClick(QTreeWidget* lv, int iColumnIndex, bool& bSortedBefore, bool bFirstColumnByFourth);

// The column (0-based, -1 for none) and order the list's rows are sorted by; they stay with the list
// when it is filled again. Names and subjects sort as a reader expects: in the locale's order,
// letter case ignored.
int SortColumn(const QTreeWidget* lv);
Qt::SortOrder SortOrder(const QTreeWidget* lv);
// Sorts the rows by iColumn in eOrder, and marks the heading of the column sorted by (the first
// column for a hidden column of sort keys, which orders the first column's texts).
void SortRows(QTreeWidget* lv, int iColumn, Qt::SortOrder eOrder);
// The same for a list whose rows are to come: the order is kept and marked, nothing is sorted.
void SetSortOrder(QTreeWidget* lv, int iColumn, Qt::SortOrder eOrder);

// The one row marked as current, shown in the selection colour even when the list has no focus.
QTreeWidgetItem* DropHighlight(const QTreeWidget* lv);
void SetDropHighlight(QTreeWidget* lv, QTreeWidgetItem* item);

QString ItemKey(const QTreeWidgetItem* item);
QTreeWidgetItem* FindItemByKey(const QTreeWidget* lv, const QString& sKey);

// The column a list was last sorted by (1-based, 0 before any sort), shared by every list.
int LastSortColumn();
void ResetListViewState();

} // namespace modCommon

// Turns a list's mouse, key and header events into the events its window forwards to the
// procedures above: mouse-up comes before the click it belongs to.
class clsListViewEvents : public QObject {
    Q_OBJECT
public:
    explicit clsListViewEvents(QTreeWidget* lv);

signals:
    void MouseUp(double y);
    void Click();
    void DblClick();
    void KeyUp(int iKeyCode);
    void ColumnClick(int iColumnIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* mlvList;
    // True while the view itself handles a mouse event passed on to it.
    bool mbDelivering = false;
};
