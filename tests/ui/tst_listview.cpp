/*
 * Tests the list-view helpers of modCommon on real QTreeWidget lists. Columns and rows are built
 * with PrepareListView, AddColumn, AddListItem and AddAnotherColumnValueToList. Header clicks
 * reach StdListViewColClick through clsListViewEvents::ColumnClick, together with a per-list
 * sortedBefore flag. Row clicks pass the mouse-up position to StdListViewMouseUp before
 * StdListViewClick, and keys go to StdListViewKeyUp. Since these helpers also keep module-wide
 * state such as LastSortColumn, init resets it before every test. Orders are checked by reading
 * row keys top to bottom.
 */
#include "UiTestSupport.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modWindows.h"

#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

using namespace modCommon;

namespace {
// Four columns, the fourth hidden (width 0): rows keyed k1..k3.
void Fill(QTreeWidget* lv) {
    // Widths are in twips, as zeroWidthColumnIsHidden checks against TwipsToPixels(1500); the
    // width 0 of the fourth column hides it while it still holds the sort dates.
    PrepareListView(lv);
    AddColumn(lv, QStringLiteral("Date"), 1500, Qt::AlignLeft);
    AddColumn(lv, QStringLiteral("From"), 1500, Qt::AlignLeft);
    AddColumn(lv, QStringLiteral("Subject"), 2000, Qt::AlignLeft);
    AddColumn(lv, QStringLiteral("Sort Date"), 0, Qt::AlignLeft);
    // Each column sorts the rows differently: From gives k2,k3,k1 (alice, bob, carol); Subject
    // gives k3,k1,k2; Date as text gives k1,k3,k2 (Mon, Sun, Tue); the hidden fourth gives
    // k2,k3,k1 (1999, 2000, 2001).
    const QList<QStringList> rows{
        {QStringLiteral("Mon 3"), QStringLiteral("carol"), QStringLiteral("b"), QStringLiteral("2001")},
        {QStringLiteral("Tue 1"), QStringLiteral("alice"), QStringLiteral("c"), QStringLiteral("1999")},
        {QStringLiteral("Sun 2"), QStringLiteral("bob"), QStringLiteral("a"), QStringLiteral("2000")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        // Keys run k1..k3 in the order of the rows above; the first cell goes in with the key and
        // the rest are appended in column order.
        QTreeWidgetItem* item = AddListItem(lv, QStringLiteral("k%1").arg(r + 1), rows[r][0]);
        for (int c = 1; c < rows[r].size(); ++c)
            AddAnotherColumnValueToList(item, rows[r][c]);
    }
}

// Reading top to bottom makes the result the order on the screen, which is what every sort check
// compares.
QStringList Keys(const QTreeWidget* lv) {
    QStringList keys;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        keys << ItemKey(lv->topLevelItem(i));
    return keys;
}

// A filled list on the screen whose header clicks sort it, as a window wires it.
struct ShownList {
    // bFirstByFourth lets a click on the first column sort by the hidden fourth, as the data row
    // "first column by the hidden fourth" shows.
    explicit ShownList(bool bFirstByFourth) {
        Fill(&lv);
        lv.resize(600, 300);
        events = new clsListViewEvents(&lv);
        // The lambda captures this so that each list carries its own sortedBefore across clicks,
        // which decides whether a repeated click on the same column reverses the order.
        QObject::connect(events, &clsListViewEvents::ColumnClick, &lv, [this, bFirstByFourth](int column) {
            StdListViewColClick(&lv, column, sortedBefore, bFirstByFourth);
        });
        lv.show();
        if (!QTest::qWaitForWindowActive(&lv))
            qWarning("the list did not become active");
    }
    QTreeWidget lv;
    clsListViewEvents* events = nullptr;
    bool sortedBefore = false;
};

// A click as the list's window forwards it: the mouse-up position, then the click.
bool ClickAt(QTreeWidget* lv, int y) {
    // The helper takes twips, so the pixel y is converted; only the height is passed, and the row
    // at that height becomes the clicked one, with true returned when there is a row there.
    StdListViewMouseUp(modWindows::PixelsToTwips(y));
    return StdListViewClick(lv);
}
} // namespace

class tst_ListView : public QObject {
    Q_OBJECT
private slots:
    // Clears the helpers' module-wide state, such as the last sort column and the last mouse-up
    // position, so no test depends on what an earlier one clicked.
    void init() { ResetListViewState(); }

    void columnClicks_data() {
        QTest::addColumn<bool>("firstByFourth");
        QTest::addColumn<QList<int>>("clicks");
        // Orders are stored as comma-joined key strings, one per click, so that a mismatch prints
        // as one readable line.
        QTest::addColumn<QStringList>("orders"); // after each click: the keys, top to bottom
        const QStringList byFromUp{"k2", "k3", "k1"};
        const QStringList byFromDown{"k1", "k3", "k2"};
        const QStringList byDateTextUp{"k1", "k3", "k2"};
        const QStringList bySubjectUp{"k3", "k1", "k2"};
        const QStringList byHiddenUp{"k2", "k3", "k1"};
        const QStringList byHiddenDown{"k1", "k3", "k2"};
        QTest::newRow("same header three times")
            << false << QList<int>{2, 2, 2}
            << QStringList{byFromUp.join(','), byFromDown.join(','), byFromUp.join(',')};
        // Switching to another column starts it ascending, and coming back to From starts
        // ascending again instead of reversing the last From order.
        QTest::newRow("A, B, A each ascending")
            << false << QList<int>{2, 3, 2}
            << QStringList{byFromUp.join(','), bySubjectUp.join(','), byFromUp.join(',')};
        QTest::newRow("first column by the hidden fourth")
            << true << QList<int>{1, 1} << QStringList{byHiddenUp.join(','), byHiddenDown.join(',')};
        QTest::newRow("first column as text without the switch")
            << false << QList<int>{1} << QStringList{byDateTextUp.join(',')};
    }
    void columnClicks() {
        QFETCH(bool, firstByFourth);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, orders);
        ShownList list(firstByFourth);
        for (int i = 0; i < clicks.size(); ++i) {
            // The data counts columns from 1, while ClickHeader takes a 0-based index.
            ClickHeader(&list.lv, clicks[i] - 1);
            QCOMPARE(Keys(&list.lv).join(','), orders[i]);
        }
        QVERIFY(list.sortedBefore);
    }

    void firstClickInANewWindowSortsAscending() {
        ShownList memoList(true);
        ClickHeader(&memoList.lv, 1);
        // LastSortColumn is 1-based: the click on index 1 records 2.
        QCOMPARE(LastSortColumn(), 2);
        // Another list with its own flag: its first click on column 2 sorts ascending, the second descending.
        ShownList accounts(false);
        // Although the module last sorted column 2, this list's own false flag makes its first
        // click ascending: alice, bob, carol gives k2,k3,k1.
        ClickHeader(&accounts.lv, 1);
        QCOMPARE(Keys(&accounts.lv), (QStringList{"k2", "k3", "k1"}));
        ClickHeader(&accounts.lv, 1);
        QCOMPARE(Keys(&accounts.lv), (QStringList{"k1", "k3", "k2"}));
    }

    // A list keeps the texts it sorted by for the next click, and must never sort by texts its rows
    // no longer show: a changed text, a row added or taken away, another locale.
    void sortingAgainFollowsWhatTheRowsShowNow() {
        ShownList list(false);
        QTreeWidget* lv = &list.lv;
        const int subject = 2;
        auto row = [&](const char* key) { return FindItemByKey(lv, QString::fromLatin1(key)); };
        // Index 2 is the Subject column; ascending a, b, c gives k3,k1,k2.
        ClickHeader(lv, subject);
        QCOMPARE(Keys(lv), (QStringList{"k3", "k1", "k2"})); // a, b, c
        // Clicking a row changes its colours, not its texts.
        QVERIFY(ClickAt(lv, lv->visualItemRect(row("k1")).center().y()));
        row("k3")->setText(subject, QStringLiteral("z"));
        // A second click on the same column reverses: z(k3), c(k2), b(k1).
        ClickHeader(lv, subject);
        QCOMPARE(Keys(lv), (QStringList{"k3", "k2", "k1"})); // z, c, b descending

        QTreeWidgetItem* added = AddListItem(lv, QStringLiteral("k4"), QStringLiteral("Wed 4"));
        for (const char* text : {"dave", "m", "2002"})
            AddAnotherColumnValueToList(added, QString::fromLatin1(text));
        // The third click goes back to ascending and includes the new row: b, c, m, z.
        ClickHeader(lv, subject);
        QCOMPARE(Keys(lv), (QStringList{"k1", "k2", "k4", "k3"})); // b, c, m, z
        delete row("k2");
        // The deleted row must not linger in the sort: descending z(k3), m(k4), b(k1).
        ClickHeader(lv, subject);
        QCOMPARE(Keys(lv), (QStringList{"k3", "k4", "k1"}));
        // Another column, and back: each by its own texts.
        ClickHeader(lv, 1);
        // A new column starts ascending: bob(k3), carol(k1), dave(k4).
        QCOMPARE(Keys(lv), (QStringList{"k3", "k1", "k4"})); // bob, carol, dave
        ClickHeader(lv, subject);
        // Back on Subject, a fresh ascending order: b(k1), m(k4), z(k3).
        QCOMPARE(Keys(lv), (QStringList{"k1", "k4", "k3"}));

        // A row added with the model's signals held back is still placed and sorted by its own text.
        lv->model()->blockSignals(true);
        QTreeWidgetItem* unseen = AddListItem(lv, QStringLiteral("k5"), QStringLiteral("Thu 5"));
        for (const char* text : {"eve", "a", "2003"})
            AddAnotherColumnValueToList(unseen, QString::fromLatin1(text));
        lv->model()->blockSignals(false);
        ClickHeader(lv, 0);
        // The Date column sorts as text: Mon(k1), Sun(k3), Thu(k5), Wed(k4), so the row added with
        // blocked signals is still in place.
        QCOMPARE(Keys(lv), (QStringList{"k1", "k3", "k5", "k4"})); // Mon, Sun, Thu, Wed
        // Removing the row that has Subject "a" keeps the locale checks below down to three rows.
        delete unseen;

        // Swedish puts "\u00e4" after "z", German beside "a".
        const QLocale before;
        row("k1")->setText(subject, QStringLiteral("\u00e4rende"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ClickHeader(lv, subject);
        // The first click on Subject after the Date click is ascending, and in German ärende sorts
        // before m.
        QCOMPARE(Keys(lv), (QStringList{"k1", "k4", "k3"})); // \u00e4rende, m, z ascending
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        ClickHeader(lv, subject);
        // This second click is descending; in Swedish ä sorts after z, so ärende still comes
        // first.
        QCOMPARE(Keys(lv), (QStringList{"k1", "k3", "k4"})); // \u00e4rende, z, m descending
        // Restores the default locale so that later tests do not sort in Swedish.
        QLocale::setDefault(before);
    }

    // Texts sort by header clicks in the locale's order with letter case ignored, rows of equal texts
    // in the order they had, an empty text first; the second click reverses the order.
    void textColumnSortsInTheReadersOrder_data() {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"C", "en_US", "de_DE", "sv_SE"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void textColumnSortsInTheReadersOrder() {
        QFETCH(QString, locale);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QStringList subjects{"zebra",  "\u00c4pfel", "apple",        "Apple",   "",       "\u00e9clair",
                                   "Eclair", "b",          "\u00e4hnlich", "Zoo",     "10",     "9",
                                   "APPLE",  "oe",         "Stra\u00dfe",  "STRASSE", "\u00f6l"};
        QTreeWidget lv;
        PrepareListView(&lv);
        for (const char* title : {"Date", "From", "Subject", "Sort Date"})
            AddColumn(&lv, QString::fromLatin1(title), 1000, Qt::AlignLeft);
        for (int r = 0; r < subjects.size(); ++r) {
            // Row keys are the indexes 0..16 into subjects, so the expected orders below can be
            // built by sorting those indexes.
            QTreeWidgetItem* row = AddListItem(&lv, QString::number(r), QStringLiteral("d"), 3);
            for (const QString& text : {QStringLiteral("x"), subjects[r], QStringLiteral("2026/12/15 09:00:00")})
                AddAnotherColumnValueToList(row, text);
        }
        auto events = new clsListViewEvents(&lv);
        bool sortedBefore = false;
        // The switch is on, but only the Subject column is clicked, so the hidden fourth column is
        // never used for sorting here.
        QObject::connect(events, &clsListViewEvents::ColumnClick, &lv,
                         [&](int column) { StdListViewColClick(&lv, column, sortedBefore, true); });
        lv.resize(600, 300);
        lv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lv));

        QCollator collator{QLocale(locale)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QStringList expected;
        for (int r = 0; r < subjects.size(); ++r)
            expected << QString::number(r);
        // stable_sort over keys in insertion order makes equal texts, such as apple, Apple and
        // APPLE, keep the order they had, which is what the list must do too.
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            return collator.compare(subjects[a.toInt()], subjects[b.toInt()]) < 0;
        });
        ClickHeader(&lv, 2);
        QCOMPARE(Keys(&lv), expected);
        QCOMPARE(lv.header()->sortIndicatorSection(), 2);
        QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::AscendingOrder);

        // Descending from the ascending order: equal texts keep the order they had.
        QStringList reversed = expected;
        // Sorting the ascending result again with the comparison turned round reverses the
        // distinct texts but keeps tied rows in their ascending sequence, so descending is not a
        // plain reversal.
        std::stable_sort(reversed.begin(), reversed.end(), [&](const QString& a, const QString& b) {
            return collator.compare(subjects[b.toInt()], subjects[a.toInt()]) < 0;
        });
        ClickHeader(&lv, 2);
        QCOMPARE(Keys(&lv), reversed);
        QCOMPARE(lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QLocale::setDefault(before);
    }

    // Sorted by a column of fixed-form sort dates, rows compare them as plain text; the order, equal
    // rows included, is the one the locale's comparison gives.
    void plainTextColumnSortsInTheLocalesOrder() {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QList<QStringList> rows{
            {"b", "2026/12/15 09:00:00"}, {"B", "2026/02/28 23:59:59"}, {"a", "2026/12/15 09:00:00"},
            {"A", "1999/12/31 00:00:01"}, {"c", "2026/12/15 08:59:59"}, {"C", "2026/12/15 10:00:00"},
        };
        QTreeWidget lv;
        PrepareListView(&lv);
        for (const char* title : {"Date", "From", "Subject", "Sort Date"})
            AddColumn(&lv, QString::fromLatin1(title), 1000, Qt::AlignLeft);
        for (int r = 0; r < rows.size(); ++r) {
            // The letter fills both the Date and the From columns; the fourth column gets the
            // date, so rows 0 and 2 tie on 2026/12/15 09:00:00.
            QTreeWidgetItem* row = AddListItem(&lv, QString::number(r), rows[r][0], 3);
            for (const QString& text : {rows[r][0], QStringLiteral("x"), rows[r][1]})
                AddAnotherColumnValueToList(row, text);
        }
        // Builds the expected key order by comparing either the dates (column 3) or the letters
        // with localeAwareCompare; ties stay in key order in both directions, so rows 0 and 2
        // appear as 0 then 2 either way.
        auto localeOrder = [&](int column, Qt::SortOrder order) {
            QList<int> keys{0, 1, 2, 3, 4, 5};
            std::stable_sort(keys.begin(), keys.end(), [&](int a, int b) {
                const QString& left = column == 3 ? rows[a][1] : rows[a][0];
                const QString& right = column == 3 ? rows[b][1] : rows[b][0];
                return order == Qt::AscendingOrder ? left.localeAwareCompare(right) < 0
                                                   : right.localeAwareCompare(left) < 0;
            });
            QStringList shown;
            for (int key : keys)
                shown << QString::number(key);
            return shown;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // SortRows is called directly on a list that is never shown, so no header click or
            // sortedBefore flag is involved.
            SortRows(&lv, 3, order);
            QCOMPARE(Keys(&lv), localeOrder(3, order));
        }
        QLocale::setDefault(before);
    }

    void zeroWidthColumnIsHidden() {
        QTreeWidget lv;
        Fill(&lv);
        QCOMPARE(lv.columnCount(), 4);
        QVERIFY(lv.isColumnHidden(3));
        QVERIFY(!lv.isColumnHidden(0));
        // A hidden column still stores its text: row k1's sort date is readable.
        QCOMPARE(lv.topLevelItem(0)->text(3), QStringLiteral("2001"));
        QCOMPARE(lv.header()->sectionSize(1), modWindows::TwipsToPixels(1500));
    }

    void cellsGoToTheirColumnsWhateverTheRowBefore() {
        QTreeWidget lv;
        Fill(&lv);
        // The short row fills only two columns; the next row must still start filling at column 1,
        // since the append position belongs to each row and is not carried over from the row
        // before.
        QTreeWidgetItem* shortRow = AddListItem(&lv, QStringLiteral("k4"), QStringLiteral("one"));
        AddAnotherColumnValueToList(shortRow, QStringLiteral("two"));
        QTreeWidgetItem* row = AddListItem(&lv, QStringLiteral("k5"), QStringLiteral("1"));
        for (const QString& value : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            AddAnotherColumnValueToList(row, value);
        QCOMPARE(row->text(1), QStringLiteral("2"));
        QCOMPARE(row->text(2), QStringLiteral("3"));
        QCOMPARE(row->text(3), QStringLiteral("4"));
        QCOMPARE(FindItemByKey(&lv, QStringLiteral("k5")), row);
    }

    void clickHighlightsTheRowUnderThePointer() {
        QTreeWidget lv;
        Fill(&lv);
        lv.resize(600, 300);
        lv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        QTreeWidgetItem* second = lv.topLevelItem(1);
        // A click on the third column of a row selects and highlights that row.
        const QRect cell = lv.visualRect(lv.indexFromItem(second, 2));
        QVERIFY(ClickAt(&lv, cell.center().y()));
        QCOMPARE(DropHighlight(&lv), second);
        QVERIFY(second->isSelected());
        // The mark stays visible when the list has no focus.
        const QPalette palette = lv.palette();
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
                 palette.color(QPalette::Active, QPalette::Highlight));
        // The highlight is painted as the cell background in the active highlight colour, which
        // the palette also uses when the list is inactive.
        QCOMPARE(second->background(2).color(), palette.color(QPalette::Active, QPalette::Highlight));
        // Below the last row: nothing highlighted, the selected flags left alone.
        const int below = lv.visualItemRect(lv.topLevelItem(2)).bottom() + 20;
        QVERIFY(!ClickAt(&lv, below));
        QCOMPARE(DropHighlight(&lv), nullptr);
        QVERIFY(second->isSelected());
        QCOMPARE(second->background(2).style(), Qt::NoBrush);
    }

    void keysThatMoveToARowHighlightIt_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("highlighted"); // the key of the highlighted row, empty for none
        QTest::newRow("down goes to the first row") << QList<int>{Qt::Key_Down} << "k1";
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "k2";
        QTest::newRow("down then end") << QList<int>{Qt::Key_Down, Qt::Key_End} << "k3";
        QTest::newRow("typing the start of a row") << QList<int>{Qt::Key_S} << "k3";
        QTest::newRow("enter picks nothing") << QList<int>{Qt::Key_Return} << "";
        QTest::newRow("tab picks nothing") << QList<int>{Qt::Key_Tab} << "";
        QTest::newRow("escape picks nothing") << QList<int>{Qt::Key_Escape} << "";
    }
    void keysThatMoveToARowHighlightIt() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, highlighted);
        ShownList list(false);
        // With no current row, the first Down lands on row k1 instead of moving past a preset row.
        ClearCurrentRow(&list.lv);
        list.lv.setFocus();
        // Stays false unless the KeyUp handler reports that a row was picked; Return, Tab and
        // Escape leave it false.
        bool result = false;
        QObject::connect(list.events, &clsListViewEvents::KeyUp, &list.lv,
                         [&](int key) { result = StdListViewKeyUp(&list.lv, key); });
        for (int key : keys)
            QTest::keyClick(&list.lv, Qt::Key(key));
        QCOMPARE(ItemKey(DropHighlight(&list.lv)), highlighted);
        // The helper's return value must match whether a row ended up highlighted.
        QCOMPARE(result, !highlighted.isEmpty());
        if (!highlighted.isEmpty())
            QVERIFY(DropHighlight(&list.lv)->isSelected());
    }

    void keyInAnEmptyList() {
        QTreeWidget empty;
        PrepareListView(&empty);
        AddColumn(&empty, QStringLiteral("Name"), 1500, Qt::AlignLeft);
        auto* events = new clsListViewEvents(&empty);
        // Starts true so that the check passes only if the handler actually ran and returned false
        // for the empty list.
        bool result = true;
        QObject::connect(events, &clsListViewEvents::KeyUp, &empty,
                         [&](int key) { result = StdListViewKeyUp(&empty, key); });
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QTest::keyClick(&empty, Qt::Key_Down);
        QVERIFY(!result);
    }
};

QTEST_MAIN(tst_ListView)
#include "tst_listview.moc"
