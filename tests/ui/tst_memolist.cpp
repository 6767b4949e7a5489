// The memo list as the user meets it: what a click or a key selects is what the commands act on,
// the sort the user chose stays, and the columns show their texts whole.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modWindows.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using Memo = MainWindowFixture::Memo;

namespace {

QString EnabledMemoButtons(const MainWindowFixture& f) {
    QStringList enabled;
    for (const char* name : {"cmdOpenMemo", "cmdMoveMemo", "cmdDeleteMemo", "cmdPrintMemo", "cmdReplyToSender",
                             "cmdReplyToAll", "cmdForwardMemo"})
        if (f.Button(QLatin1String(name))->isEnabled())
            enabled << QLatin1String(name).mid(3);
    return enabled.join(' ');
}

const QString kAllMemoButtons =
    QStringLiteral("OpenMemo MoveMemo DeleteMemo PrintMemo ReplyToSender ReplyToAll ForwardMemo");

// Memos in "[Read Memos]" with these subjects, the first the oldest.
void ReadMemos(MainWindowFixture& f, const QStringList& sSubjects) {
    for (int i = 0; i < sSubjects.size(); ++i) {
        Memo memo;
        memo.Subject = sSubjects[i];
        memo.Content = QStringLiteral("text of ") + sSubjects[i];
        memo.Date = Day(1 + i % 28, 8 + i / 28);
        f.WriteMemo(kReadMemosFolder, memo);
    }
}

// The rows a user sees marked: selected, or painted in the selection colour.
QStringList MarkedRows(const QTreeWidget* lv) {
    const QColor highlight = lv->palette().color(QPalette::Active, QPalette::Highlight);
    QStringList marked;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lv->topLevelItem(i);
        const QBrush painted = row->background(2);
        if (row->isSelected() || (painted.style() != Qt::NoBrush && painted.color() == highlight))
            marked << row->text(2);
    }
    return marked;
}

QStringList SelectedSubjects(const QTreeWidget* lv) {
    QStringList selected;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->isSelected())
            selected << lv->topLevelItem(i)->text(2);
    return selected;
}

// Every text of the column, and its heading, is shown whole.
void VerifyColumnShowsItsTexts(QTreeWidget* lv, int iColumn) {
    QHeaderView* header = lv->header();
    const int width = header->sectionSize(iColumn);
    QVERIFY2(header->sectionSizeHint(iColumn) <= width, qPrintable(lv->headerItem()->text(iColumn)));
    const int needed = static_cast<QAbstractItemView*>(lv)->sizeHintForColumn(iColumn);
    QVERIFY2(needed <= width,
             qPrintable(QStringLiteral("column %1 needs %2 px, has %3").arg(iColumn).arg(needed).arg(width)));
}

// The subject takes the width the other columns leave.
void VerifySubjectTakesTheRest(QTreeWidget* lv) {
    const QHeaderView* header = lv->header();
    const int used = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2);
    QCOMPARE(used, lv->viewport()->width());
}

} // namespace

class tst_memolist : public QObject {
    Q_OBJECT
private slots:
    void clickOnTheEmptyArea_leavesNothingToActOn();
    void clickOnOneOfSeveralSelected_actsOnThatOne();
    void clickThenDown_oneRowMarked();
    void sortStaysWhenTheListIsReadAgain();
    void headerStripHasTheHeadersColour();
    void columnsShowDatesAndNamesWhole();
    void sortIndicatorAndReadersOrder();
};

void tst_memolist::clickOnTheEmptyArea_leavesNothingToActOn() {
    MainWindowFixture f;
    ReadMemos(f, {"M1", "M2", "M3"});
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(1);
    QCOMPARE(EnabledMemoButtons(f), kAllMemoButtons);
    QCOMPARE(f.Preview(), QStringLiteral("text of M2"));

    QTreeWidget* list = f.Memos();
    const QPoint below(list->viewport()->width() / 2, list->visualItemRect(list->topLevelItem(2)).bottom() + 15);
    QVERIFY(list->viewport()->rect().contains(below));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    QCOMPARE(SelectedSubjects(list), QStringList());
    QCOMPARE(MarkedRows(list), QStringList());
    QCOMPARE(EnabledMemoButtons(f), QString());
    QCOMPARE(f.Preview(), QString());
    // The Delete key has nothing to delete either.
    f.KeyRelease(Qt::Key_Delete);
    QCOMPARE(f.Subjects().size(), 3);
}

void tst_memolist::clickOnOneOfSeveralSelected_actsOnThatOne() {
    MainWindowFixture f;
    ReadMemos(f, {"M1", "M2", "M3", "M4"});
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(0);
    f.ClickRow(2, Qt::ControlModifier);
    QCOMPARE(SelectedSubjects(f.Memos()), (QStringList{"M1", "M3"}));
    QCOMPARE(EnabledMemoButtons(f), QStringLiteral("MoveMemo DeleteMemo PrintMemo"));
    // A plain click on one of them keeps only that one, and the commands follow.
    f.ClickRow(2);
    QCOMPARE(SelectedSubjects(f.Memos()), QStringList{"M3"});
    QCOMPARE(EnabledMemoButtons(f), kAllMemoButtons);
    QCOMPARE(f.Preview(), QStringLiteral("text of M3"));
}

void tst_memolist::clickThenDown_oneRowMarked() {
    MainWindowFixture f;
    ReadMemos(f, {"M1", "M2", "M3", "M4"});
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(1);
    QCOMPARE(MarkedRows(f.Memos()), QStringList{"M2"});
    QTest::keyClick(f.Memos(), Qt::Key_Down);
    QCOMPARE(MarkedRows(f.Memos()), QStringList{"M3"});
    QCOMPARE(SelectedSubjects(f.Memos()), QStringList{"M3"});
    QCOMPARE(f.Preview(), QStringLiteral("text of M3"));
    QTest::keyClick(f.Memos(), Qt::Key_Up);
    QTest::keyClick(f.Memos(), Qt::Key_Up);
    QCOMPARE(MarkedRows(f.Memos()), QStringList{"M1"});
    QCOMPARE(f.Preview(), QStringLiteral("text of M1"));
}

void tst_memolist::sortStaysWhenTheListIsReadAgain() {
    MainWindowFixture f;
    ReadMemos(f, {"b", "d", "a", "c"});
    f.SetUp();
    f.ChooseFolder(kTrashFolder); // the trash's memos are loaded and follow the move
    f.ChooseFolder(kReadMemosFolder);
    f.ClickHeader(2);
    f.ClickHeader(2);
    QCOMPARE(f.Subjects(), (QStringList{"d", "c", "b", "a"}));
    // Rows leave one by one, and the list is built again when the folder is shown again: the order
    // the user chose stays, and so does its mark.
    f.ClickRow(1);
    f.Click("cmdDeleteMemo");
    QCOMPARE(f.Subjects(), (QStringList{"d", "b", "a"}));
    f.ChooseFolder(kTrashFolder);
    f.ChooseFolder(kReadMemosFolder);
    QCOMPARE(f.Subjects(), (QStringList{"d", "b", "a"}));
    QCOMPARE(f.Memos()->header()->sortIndicatorSection(), 2);
    QCOMPARE(f.Memos()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A memo that comes back takes its place in that order.
    f.ChooseFolder(kTrashFolder);
    f.ClickRow(0);
    ModalScript script({[](QDialog* d) {
        auto* folders = d->findChild<QListWidget*>(QStringLiteral("lstFolders"));
        QVERIFY(folders);
        const QList<QListWidgetItem*> read = folders->findItems(kReadMemosFolder, Qt::MatchExactly);
        QVERIFY(!read.isEmpty());
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier,
                          folders->visualItemRect(read.first()).center());
        Press(d, QStringLiteral("cmdOK"));
    }});
    f.Click("cmdMoveMemo");
    f.ChooseFolder(kReadMemosFolder);
    QCOMPARE(f.Subjects(), (QStringList{"d", "c", "b", "a"}));
    f.ClickHeader(2);
    QCOMPARE(f.Subjects(), (QStringList{"a", "b", "c", "d"}));
}

void tst_memolist::headerStripHasTheHeadersColour() {
    MainWindowFixture f;
    QStringList subjects;
    for (int i = 1; i <= 40; ++i)
        subjects << QStringLiteral("Memo %1").arg(i);
    ReadMemos(f, subjects);
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    QTreeWidget* list = f.Memos();
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    // The user narrows the subject column by dragging its right edge to the left.
    QHeaderView* header = list->header();
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge - 60, y));

    // Across the whole heading row, from the list's left edge to its right edge, nothing takes the
    // window's dark blue.
    const QImage shot = list->grab().toImage();
    const int top = header->geometry().top();
    for (int x = list->frameWidth(); x < list->width() - list->frameWidth(); ++x)
        for (int row : {top + 2, top + header->height() / 2, top + header->height() - 3})
            QVERIFY2(shot.pixelColor(x, row) != QColor(0, 0, 128), qPrintable(QStringLiteral("x %1").arg(x)));
}

void tst_memolist::columnsShowDatesAndNamesWhole() {
    MainWindowFixture f;
    f.Model.MakeAccount(QStringLiteral("maria"), QStringLiteral("Maria Oberhauser-Wendt"));
    Memo wide;
    wide.From = QStringLiteral("maria");
    wide.Subject = QStringLiteral("wide");
    wide.Date = QDateTime(QDate(1999, 9, 22), QTime(23, 58, 0)); // a Wednesday in September
    f.WriteMemo(kReadMemosFolder, wide);
    ReadMemos(f, {"M1", "M2"});
    frmMain& window = f.SetUp();
    const QSize shown = window.size();
    f.ChooseFolder(kReadMemosFolder);
    QTreeWidget* list = f.Memos();
    // At the restored size the dates are whole.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(modWindows::TwipsToPixels(9600) - frame.width(), modWindows::TwipsToPixels(6270) - frame.height());
    VerifyColumnShowsItsTexts(list, 0);
    VerifySubjectTakesTheRest(list);
    // Larger, the names are whole too.
    window.resize(shown);
    for (int column : {0, 1})
        VerifyColumnShowsItsTexts(list, column);
    VerifySubjectTakesTheRest(list);

    // The user picks a list font of 11 in the options.
    ModalScript script({[](QDialog* d) {
        auto* fonts = d->findChild<QComboBox*>(QStringLiteral("cmbMemoListFont"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(fonts, Qt::Key_Down);
        QCOMPARE(fonts->currentText(), QStringLiteral("11"));
        Press(d, QStringLiteral("cmdOK"));
    }});
    f.Click("cmdOptions");
    QCOMPARE(script.Done(), 1);
    QCOMPARE(list->font().pointSize(), 11);
    for (int column : {0, 1})
        VerifyColumnShowsItsTexts(list, column);
    VerifySubjectTakesTheRest(list);
    // Wider still, the subject has all the width gained.
    const int date = list->header()->sectionSize(0);
    window.resize(window.width() + 300, window.height());
    QCOMPARE(list->header()->sectionSize(0), date);
    VerifySubjectTakesTheRest(list);
}

void tst_memolist::sortIndicatorAndReadersOrder() {
    MainWindowFixture f;
    ReadMemos(f, {"beta", "Alpha", "gamma", "Delta", "alpha"});
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    QHeaderView* header = f.Memos()->header();
    // In date order from the start, and the date heading says so.
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    f.ClickHeader(2);
    QCOMPARE(f.Subjects(), (QStringList{"Alpha", "alpha", "beta", "Delta", "gamma"}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    f.ClickHeader(2);
    QCOMPARE(f.Subjects(), (QStringList{"gamma", "Delta", "beta", "Alpha", "alpha"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The date heading sorts by the hidden date, and shows the mark itself.
    f.ClickHeader(0);
    QCOMPARE(f.Subjects(), (QStringList{"beta", "Alpha", "gamma", "Delta", "alpha"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    f.ClickHeader(0);
    QCOMPARE(f.Subjects(), (QStringList{"alpha", "Delta", "gamma", "Alpha", "beta"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

QTEST_MAIN(tst_memolist)
#include "tst_memolist.moc"
