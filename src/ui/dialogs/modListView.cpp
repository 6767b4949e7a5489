#include "ui/dialogs/modListView.h"

#include "ui/dialogs/modWindows.h"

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

// What the rows of a list are compared by while it sorts, taken from each row once rather than at
// each of the many comparisons a sort makes, and laid side by side in one buffer, where comparing
// them does not wander over the rows' memory: the text as it is for a plain column, else compared by
// the collator, or in the C locale case-folded.
class clsSortTexts;
struct SortText {
    const clsSortTexts* Texts = nullptr;
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool Collated = false;

    bool operator<(const SortText& other) const;
};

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
    // Set for a sort, and taken away (nothing) after it.
    void SetSortText(const SortText* text) { mSortText = text; }

    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* row = other.type() == kType ? static_cast<const clsKeyedRow*>(&other) : nullptr;
        if (mSortText && row && row->mSortText)
            return *mSortText < *row->mSortText;
        const QTreeWidget* lv = treeWidget();
        const int column = lv ? modCommon::SortColumn(lv) : 0;
        // Texts of one fixed form of ASCII digits and signs stand in the locale's order as they are,
        // so that column is sorted without the locale's comparison, which costs many times as much.
        if (column == miPlainTextColumn)
            return text(column) < other.text(column);
        return ReadersCollator().compare(text(column), other.text(column)) < 0;
    }

private:
    clsKeyedRow(const clsKeyedRow& other)
        : QTreeWidgetItem(other), msKey(other.msKey), miPlainTextColumn(other.miPlainTextColumn) {}

    QString msKey;
    int miPlainTextColumn;
    const SortText* mSortText = nullptr;
};

// The sort texts of one sort by a column, set on the list's rows for as long as this lives.
class clsSortTexts {
public:
    clsSortTexts(QTreeWidget* lv, int iColumn) : mRows(lv->invisibleRootItem()), mCollator(&ReadersCollator()) {
        // The C locale's collator compares the texts case-folded: they are folded here, once per row.
        const bool folded = mCollator->locale().language() == QLocale::C;
        mTexts.reserve(size_t(mRows->childCount()));
        // Room for subjects and names of a usual length, so that the buffer seldom moves.
        mChars.reserve(size_t(mRows->childCount()) * 48);
        for (int row = 0; row < mRows->childCount(); ++row) {
            QTreeWidgetItem* item = mRows->child(row);
            if (item->type() != clsKeyedRow::kType)
                continue;
            auto* keyed = static_cast<clsKeyedRow*>(item);
            const bool plain = iColumn == keyed->PlainTextColumn();
            const QString text = item->text(iColumn);
            // A plain column and a folded text compare as they stand.
            mTexts.push_back({this, qsizetype(mChars.size()), text.size(), !plain && !folded});
            mChars.append(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
            if (!plain && folded)
                Fold(mTexts.back());
            keyed->SetSortText(&mTexts.back());
        }
    }
    ~clsSortTexts() {
        for (int row = 0; row < mRows->childCount(); ++row)
            if (QTreeWidgetItem* item = mRows->child(row); item->type() == clsKeyedRow::kType)
                static_cast<clsKeyedRow*>(item)->SetSortText(nullptr);
    }
    clsSortTexts(const clsSortTexts&) = delete;
    clsSortTexts& operator=(const clsSortTexts&) = delete;

    QStringView View(const SortText& text) const { return QStringView(mChars.data() + text.Start, text.Length); }
    bool Less(const SortText& a, const SortText& b) const {
        return a.Collated ? mCollator->compare(View(a), View(b)) < 0 : View(a).compare(View(b)) < 0;
    }

private:
    // Texts in ASCII, as most subjects and names are, fold by hand: Unicode's folding looks up every
    // character.
    void Fold(SortText& text) {
        char16_t* chars = mChars.data() + text.Start;
        if (!std::all_of(chars, chars + text.Length, [](char16_t c) { return c < 0x80; })) {
            const QString folded = View(text).toString().toCaseFolded();
            mChars.resize(size_t(text.Start));
            mChars.append(reinterpret_cast<const char16_t*>(folded.constData()), size_t(folded.size()));
            text.Length = folded.size();
            return;
        }
        for (char16_t& c : std::span(chars, size_t(text.Length)))
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
    }

    QTreeWidgetItem* mRows;
    const QCollator* mCollator;
    std::u16string mChars;
    // Reserved to the number of rows, so that the rows' pointers into it hold.
    std::vector<SortText> mTexts;
};

bool SortText::operator<(const SortText& other) const {
    return Texts->Less(*this, other);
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
        const clsSortTexts texts(lv, iColumn);
        lv->sortItems(iColumn, eOrder);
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
