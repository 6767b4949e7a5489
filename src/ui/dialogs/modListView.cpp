#include "ui/dialogs/modListView.h"

#include "ui/dialogs/modWindows.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {
constexpr int kDropHighlightRole = Qt::UserRole + 1;

// The column (0-based) and order a list's rows are sorted by. The header's mark cannot hold them:
// the header flips its mark on every click before it reports the click, and a hidden column of sort
// keys shows its mark on the column whose texts it orders.
constexpr char kSortColumnProperty[] = "kvSortColumn";
constexpr char kSortOrderProperty[] = "kvSortOrder";

// Names and subjects in the order a reader expects: the locale's, with letter case ignored.
const QCollator& ReadersCollator() {
    static QCollator collator;
    static QString localeName;
    if (localeName.isEmpty() || localeName != QLocale().name()) {
        localeName = QLocale().name();
        collator = QCollator(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

// What a row is compared by while its list sorts by a column: the text as it is for a plain column,
// else compared by the collator, or in the C locale case-folded; where it lies in the list's sort
// texts.
struct SortText {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool Collated = false;
};
class clsSortTexts;
// The sort texts of the list being sorted, for as long as it sorts.
const clsSortTexts* gpSorting = nullptr;

// A row that holds its key itself rather than under a role of its own: a list fills with a row for
// every memo, and a role costs each row a value list and a variant.
class clsKeyedRow final : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType;

    clsKeyedRow(QTreeWidget* lv, const QString& sKey, int iPlainTextColumn)
        : QTreeWidgetItem(lv, kType), msKey(sKey), miPlainTextColumn(iPlainTextColumn) {}
    const QString& Key() const { return msKey; }
    QTreeWidgetItem* clone() const override { return new clsKeyedRow(*this); }

    int PlainTextColumn() const { return miPlainTextColumn; }
    // Set by the sort texts taken from this row: which texts they are, and the row's place in them.
    void SetSortTexts(const clsSortTexts* texts, size_t lRow) {
        mSortTexts = texts;
        mlSortRow = lRow;
    }
    const clsSortTexts* SortTexts() const { return mSortTexts; }
    size_t SortRow() const { return mlSortRow; }

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    clsKeyedRow(const clsKeyedRow& other)
        : QTreeWidgetItem(other), msKey(other.msKey), miPlainTextColumn(other.miPlainTextColumn) {}

    QString msKey;
    int miPlainTextColumn;
    const clsSortTexts* mSortTexts = nullptr;
    size_t mlSortRow = 0;
};

// The texts a list's rows are sorted by, taken from each row once rather than at each of the many
// comparisons a sort makes, and laid side by side, a column's in one buffer, where comparing them does
// not wander over the rows' memory. A column's are taken at its first sort and kept until a row's text
// changes or rows come or go: sorting by it again, in either order, reads no row again.
class clsSortTexts final : public QObject {
public:
    // The list's sort texts, made at its first sort.
    static clsSortTexts& Of(QTreeWidget* lv) {
        for (QObject* child : lv->children())
            if (auto* texts = dynamic_cast<clsSortTexts*>(child))
                return *texts;
        return *new clsSortTexts(lv);
    }

    // Readies the texts of the column (0-based) for a sort; false for a column the list lacks.
    bool Prepare(int iColumn) {
        const QCollator* collator = &ReadersCollator();
        if (mbKept && (collator->locale().name() != msLocale || mColumns.size() != size_t(mList->columnCount())))
            Forget();
        if (!mbKept)
            Keep(collator);
        if (iColumn < 0 || size_t(iColumn) >= mColumns.size())
            return false;
        if (!mColumns[size_t(iColumn)].Taken && !Take(iColumn)) {
            // A row came that no signal told of: the rows are placed anew.
            Forget();
            Keep(collator);
            Take(iColumn);
        }
        miColumn = iColumn;
        return true;
    }

    bool Less(size_t lRowA, size_t lRowB) const {
        const Column& column = mColumns[size_t(miColumn)];
        const SortText& a = column.Texts[lRowA];
        const SortText& b = column.Texts[lRowB];
        const QStringView viewA(column.Chars.data() + a.Start, a.Length);
        const QStringView viewB(column.Chars.data() + b.Start, b.Length);
        return a.Collated ? mCollator->compare(viewA, viewB) < 0 : viewA.compare(viewB) < 0;
    }

private:
    struct Column {
        bool Taken = false;
        std::u16string Chars;
        // By the rows' places, given when the first column was taken.
        std::vector<SortText> Texts;
    };

    explicit clsSortTexts(QTreeWidget* lv) : QObject(lv), mList(lv) {}

    void Keep(const QCollator* collator) {
        mCollator = collator;
        msLocale = collator->locale().name();
        mColumns.assign(size_t(mList->columnCount()), {});
        mlRows = 0;
        mbKept = true;
        // The first change forgets the texts; the signals that follow it cost nothing.
        const QAbstractItemModel* model = mList->model();
        const auto forget = [this] { Forget(); };
        mConnections = {
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                        if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                            Forget();
                    }),
            connect(model, &QAbstractItemModel::rowsInserted, this, forget),
            connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
            connect(model, &QAbstractItemModel::rowsMoved, this, forget),
            connect(model, &QAbstractItemModel::columnsInserted, this, forget),
            connect(model, &QAbstractItemModel::columnsRemoved, this, forget),
            connect(model, &QAbstractItemModel::modelReset, this, forget),
        };
    }

    void Forget() {
        for (const QMetaObject::Connection& connection : mConnections)
            disconnect(connection);
        mConnections.clear();
        mbKept = false;
        // Rows that stay keep their places here, but are compared by these texts only once taken again.
        mColumns = {};
    }

    // False, taking nothing, where a row has no place yet while the others have.
    bool Take(int iColumn) {
        QTreeWidgetItem* rows = mList->invisibleRootItem();
        const size_t count = size_t(rows->childCount());
        // The rows get their places at the first column taken; they stay the same rows until forgotten.
        const bool placing = mlRows == 0;
        Column& column = mColumns[size_t(iColumn)];
        column.Texts.resize(placing ? 0 : mlRows);
        column.Texts.reserve(count);
        // Room for subjects and names of a usual length, so that the buffer seldom moves.
        column.Chars.reserve(count * 32);
        // The C locale's collator compares the texts case-folded: they are folded here, once per row.
        const bool folded = mCollator->locale().language() == QLocale::C;
        for (size_t row = 0; row < count; ++row) {
            QTreeWidgetItem* item = rows->child(int(row));
            if (item->type() != clsKeyedRow::kType)
                continue;
            auto* keyed = static_cast<clsKeyedRow*>(item);
            if (placing) {
                keyed->SetSortTexts(this, mlRows++);
                column.Texts.emplace_back();
            } else if (keyed->SortTexts() != this || keyed->SortRow() >= mlRows) {
                column = {};
                return false;
            }
            SortText& text = column.Texts[keyed->SortRow()];
            const bool plain = iColumn == keyed->PlainTextColumn();
            // The text where the row holds it, not a copy of it.
            const QVariant value = item->data(iColumn, Qt::DisplayRole);
            const bool isText = value.metaType() == QMetaType::fromType<QString>();
            const QString converted = isText ? QString() : value.toString();
            const QString& shown = isText ? *static_cast<const QString*>(value.constData()) : converted;
            // A plain column and a folded text compare as they stand.
            text = {qsizetype(column.Chars.size()), shown.size(), !plain && !folded};
            column.Chars.append(reinterpret_cast<const char16_t*>(shown.constData()), size_t(shown.size()));
            if (!plain && folded)
                Fold(column, text);
        }
        column.Taken = true;
        return true;
    }

    // Texts in ASCII, as most subjects and names are, fold by hand: Unicode's folding looks up every
    // character.
    static void Fold(Column& column, SortText& text) {
        char16_t* chars = column.Chars.data() + text.Start;
        if (!std::all_of(chars, chars + text.Length, [](char16_t c) { return c < 0x80; })) {
            const QString folded = QStringView(chars, text.Length).toString().toCaseFolded();
            column.Chars.resize(size_t(text.Start));
            column.Chars.append(reinterpret_cast<const char16_t*>(folded.constData()), size_t(folded.size()));
            text.Length = folded.size();
            return;
        }
        for (char16_t& c : std::span(chars, size_t(text.Length)))
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
    }

    QTreeWidget* mList;
    const QCollator* mCollator = nullptr;
    QString msLocale;
    bool mbKept = false;
    size_t mlRows = 0;
    int miColumn = 0;
    std::vector<QMetaObject::Connection> mConnections;
    std::vector<Column> mColumns;
};

bool clsKeyedRow::operator<(const QTreeWidgetItem& other) const {
    const auto* row = other.type() == kType ? static_cast<const clsKeyedRow*>(&other) : nullptr;
    // Rows of the list being sorted compare by its sort texts, which were taken from them all.
    if (gpSorting && mSortTexts == gpSorting && row && row->mSortTexts == gpSorting)
        return gpSorting->Less(mlSortRow, row->mlSortRow);
    const QTreeWidget* lv = treeWidget();
    const int column = lv ? modCommon::SortColumn(lv) : 0;
    // Texts of one fixed form of ASCII digits and signs stand in the locale's order as they are,
    // so that column is sorted without the locale's comparison, which costs many times as much.
    if (column == miPlainTextColumn)
        return text(column) < other.text(column);
    return ReadersCollator().compare(text(column), other.text(column)) < 0;
}

// One set of state for every list of the process.
int giNextCellColumn = 1;
double gfLastMouseUpY = 0;
int giLastSortColumn = 0;

void PaintRow(QTreeWidgetItem* item, bool bHighlighted) {
    const QPalette palette = item->treeWidget()->palette();
    for (int column = 0; column < item->columnCount() || column < item->treeWidget()->columnCount(); ++column) {
        item->setBackground(column, bHighlighted ? palette.brush(QPalette::Active, QPalette::Highlight) : QBrush());
        item->setForeground(column,
                            bHighlighted ? palette.brush(QPalette::Active, QPalette::HighlightedText) : QBrush());
    }
    item->setData(0, kDropHighlightRole, bHighlighted ? QVariant(true) : QVariant());
}

// Keys that move to a row or pick one: the arrows, paging, Space and typing the start of a row's
// text. Enter, Tab and Escape only pass through the list.
bool MovesToARow(int iKeyCode) {
    switch (iKeyCode) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Select:
        return true;
    default:
        return iKeyCode >= Qt::Key_Space && iKeyCode <= Qt::Key_ydiaeresis;
    }
}
} // namespace

namespace modCommon {

void PrepareListView(QTreeWidget* lv) {
    lv->setRootIsDecorated(false);
    lv->setItemsExpandable(false);
    lv->setUniformRowHeights(true);
    lv->setAllColumnsShowFocus(true);
    lv->setSortingEnabled(false);
    lv->setColumnCount(0);
    QHeaderView* header = lv->header();
    // Without these a column of width 0 would still show.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSectionsClickable(true);
    // The sorted column shows the order; no column does before the rows are sorted.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    lv->setProperty(kSortColumnProperty, -1);
    lv->setProperty(kSortOrderProperty, static_cast<int>(Qt::AscendingOrder));
    // Whatever the window's background, the heading row keeps the header's own colour throughout.
    QPalette headerPalette = header->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        headerPalette.setBrush(group, QPalette::Window, headerPalette.brush(group, QPalette::Button));
    header->setPalette(headerPalette);
    // Selected rows keep their colour when the list loses the focus.
    QPalette palette = lv->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    lv->setPalette(palette);
}

int AddColumn(QTreeWidget* lv, const QString& sText, int iWidth, Qt::Alignment alignment) {
    const int column = lv->columnCount();
    lv->setColumnCount(column + 1);
    QTreeWidgetItem* header = lv->headerItem();
    header->setText(column, sText);
    header->setTextAlignment(column, alignment | Qt::AlignVCenter);
    lv->header()->resizeSection(column, modWindows::TwipsToPixels(iWidth));
    lv->setColumnHidden(column, iWidth == 0);
    return column + 1;
}

void FitListToColumns(QTreeWidget* lv) {
    int columns = 0;
    for (int column = 0; column < lv->columnCount(); ++column) {
        if (!lv->isColumnHidden(column))
            columns += lv->header()->sectionSize(column);
    }
    const int scrollBar = lv->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lv->verticalScrollBar());
    const int needed = columns + scrollBar + 2 * lv->frameWidth();
    if (lv->width() < needed)
        lv->setFixedWidth(needed);
}

int ColumnWidthForTexts(const QTreeWidget* lv, int iColumn, const QStringList& sTexts) {
    return ColumnWidthForTexts(lv, iColumn, sTexts, lv->font());
}

int ColumnWidthForTexts(const QTreeWidget* lv, int iColumn, const QStringList& sTexts, const QFont& font) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : sTexts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The margins a cell keeps around its text, and in the first column the row's icon and its margins.
    const int margin = lv->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lv) + 1;
    int width = widest + 2 * margin + 2;
    if (iColumn == 0) {
        const int icon = lv->iconSize().isValid() ? lv->iconSize().width()
                                                  : lv->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lv);
        width += icon + 2 * margin;
    }
    return std::max(width, lv->header()->sectionSizeHint(iColumn));
}

void SizeColumnToTexts(QTreeWidget* lv, int iColumn, const QStringList& sTexts, bool bGrowOnly) {
    const int width = ColumnWidthForTexts(lv, iColumn, sTexts);
    if (!bGrowOnly || width > lv->header()->sectionSize(iColumn))
        lv->header()->resizeSection(iColumn, width);
}

void ClearCurrentRow(QTreeWidget* lv) {
    // Through the view, so that taking the focus does not make the first row current either.
    lv->setCurrentIndex(QModelIndex());
}

QTreeWidgetItem* AddListItem(QTreeWidget* lv, const QString& sKey, const QString& sText, int iPlainTextColumn) {
    auto* item = new clsKeyedRow(lv, sKey, iPlainTextColumn); // the list owns its rows
    item->setText(0, sText);
    giNextCellColumn = 1;
    return item;
}

void AddAnotherColumnValueToList(QTreeWidgetItem* item, const QString& sValue) {
    item->setText(giNextCellColumn, sValue);
    ++giNextCellColumn;
}

void StdListViewMouseUp(double y) {
    gfLastMouseUpY = y;
}

bool StdListViewClick(QTreeWidget* lv) {
    // Inside the first column, whatever column was clicked, so a click anywhere on a row hits it.
    const QPoint point(modWindows::TwipsToPixels(25), modWindows::TwipsToPixels(gfLastMouseUpY));
    QTreeWidgetItem* item = lv->itemAt(point);
    SetDropHighlight(lv, item);
    if (!item)
        return false;
    item->setSelected(true);
    return true;
}

bool StdListViewKeyUp(QTreeWidget* lv, int iKeyCode) {
    if (!MovesToARow(iKeyCode))
        return DropHighlight(lv) != nullptr;
    QTreeWidgetItem* item = lv->currentItem();
    if (lv->topLevelItemCount() == 0 || !item)
        return false;
    SetDropHighlight(lv, item);
    item->setSelected(true);
    return true;
}

void StdListViewColClick(QTreeWidget* lv, int iColumnIndex, bool& bSortedBefore, bool bFirstColumnByFourth) {
    const int sortColumn = bFirstColumnByFourth && iColumnIndex == 1 ? 4 : iColumnIndex;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (!bSortedBefore) {
        bSortedBefore = true;
        giLastSortColumn = sortColumn;
    } else if (sortColumn == giLastSortColumn) {
        order = SortOrder(lv) == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        giLastSortColumn = sortColumn;
    }
    SortRows(lv, sortColumn - 1, order);
}

int SortColumn(const QTreeWidget* lv) {
    const QVariant column = lv->property(kSortColumnProperty);
    return column.isValid() ? column.toInt() : lv->sortColumn();
}

Qt::SortOrder SortOrder(const QTreeWidget* lv) {
    return static_cast<Qt::SortOrder>(lv->property(kSortOrderProperty).toInt());
}

void SetSortOrder(QTreeWidget* lv, int iColumn, Qt::SortOrder eOrder) {
    lv->setProperty(kSortColumnProperty, iColumn);
    lv->setProperty(kSortOrderProperty, static_cast<int>(eOrder));
    // A hidden column of sort keys orders the texts of the first column: the mark goes there.
    const int shown = iColumn >= 0 && lv->isColumnHidden(iColumn) ? 0 : iColumn;
    lv->header()->setSortIndicator(shown, eOrder);
}

void SortRows(QTreeWidget* lv, int iColumn, Qt::SortOrder eOrder) {
    lv->setProperty(kSortColumnProperty, iColumn);
    lv->setProperty(kSortOrderProperty, static_cast<int>(eOrder));
    if (iColumn >= 0) {
        clsSortTexts& texts = clsSortTexts::Of(lv);
        gpSorting = texts.Prepare(iColumn) ? &texts : nullptr;
        lv->sortItems(iColumn, eOrder);
        gpSorting = nullptr;
    }
    SetSortOrder(lv, iColumn, eOrder);
}

QTreeWidgetItem* DropHighlight(const QTreeWidget* lv) {
    for (int row = 0; row < lv->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lv->topLevelItem(row);
        if (item->data(0, kDropHighlightRole).toBool())
            return item;
    }
    return nullptr;
}

void SetDropHighlight(QTreeWidget* lv, QTreeWidgetItem* item) {
    if (QTreeWidgetItem* previous = DropHighlight(lv); previous && previous != item)
        PaintRow(previous, false);
    if (item)
        PaintRow(item, true);
}

QString ItemKey(const QTreeWidgetItem* item) {
    return item && item->type() == clsKeyedRow::kType ? static_cast<const clsKeyedRow*>(item)->Key() : QString();
}

QTreeWidgetItem* FindItemByKey(const QTreeWidget* lv, const QString& sKey) {
    for (int row = 0; row < lv->topLevelItemCount(); ++row) {
        if (ItemKey(lv->topLevelItem(row)) == sKey)
            return lv->topLevelItem(row);
    }
    return nullptr;
}

int LastSortColumn() {
    return giLastSortColumn;
}

void ResetListViewState() {
    giNextCellColumn = 1;
    gfLastMouseUpY = 0;
    giLastSortColumn = 0;
}

} // namespace modCommon

clsListViewEvents::clsListViewEvents(QTreeWidget* lv) : QObject(lv), mlvList(lv) {
    lv->viewport()->installEventFilter(this);
    lv->installEventFilter(this);
    connect(lv->header(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { emit ColumnClick(logicalIndex + 1); });
}

bool clsListViewEvents::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == mlvList->viewport() && !mbDelivering &&
        (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        // The view settles its selection on these (a click on the empty area clears it only as the
        // button is released), so the window hears of the click once the view has done so: the rows
        // the window then finds selected are the rows the user sees selected.
        const double y = modWindows::PixelsToTwips(static_cast<QMouseEvent*>(event)->position().y());
        const QPointer<clsListViewEvents> alive(this);
        mbDelivering = true;
        QCoreApplication::sendEvent(watched, event);
        if (!alive)
            return true;
        mbDelivering = false;
        if (type == QEvent::MouseButtonRelease) {
            emit MouseUp(y);
            emit Click();
        } else {
            emit DblClick();
        }
        return true;
    }
    if (watched == mlvList && type == QEvent::KeyRelease)
        emit KeyUp(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
}
