/*
 * Table-driven tests of the main window's pure rules, with no window: pane sizes in twips from
 * FormResize and MoveSplitter, folder and memo button states, DistinctOrderNos, date and to/from
 * texts, the new-memos message and trash expiry. Each _data slot adds rows whose columns QFETCH
 * and QTEST read in the slot of the same name. QTEST_GUILESS_MAIN runs them under a
 * QCoreApplication.
 */
#include "model/clsFolder.h"
#include "ui/main/MainLayout.h"
#include "ui/main/MainWindowRules.h"

#include <QTest>

using modMainLayout::MemoPaneTwips;
using namespace modMainRules;

class tst_mainrules : public QObject {
    Q_OBJECT
private slots:
    void resize_restoredSize();
    void resize_widthChanges_data();
    void resize_widthChanges();
    void resize_lowWindowKeepsMinimums();
    void splitter_limits_data();
    void splitter_limits();
    void folderButtons_data();
    void folderButtons();
    void distinctOrderNos();
    void memoButtons_data();
    void memoButtons();
    void dateTexts();
    void toFromText_data();
    void toFromText();
    void newMemosMessage();
    void trashAge_data();
    void trashAge();
};

void tst_mainrules::resize_restoredSize() {
    // At 9600 by 6270: MemosWidth is 9600 - 3240 - 225 = 6135; FoldersHeight is 6270 - 2760 - 645
    // = 2865; the memo list, the 60-twip splitter and the preview fill 1920 to 6270 - 600 = 5670,
    // which is 3750.
    const MemoPaneTwips panes = modMainLayout::FormResize(9600, 6270, modMainLayout::DesignedPanes());
    QCOMPARE(panes.MemosWidth, 6135);
    QCOMPARE(panes.FoldersHeight, 2865);
    QCOMPARE(panes.MemosHeight + 60 + panes.PreviewHeight, 3750);
    QCOMPARE(panes.SplitterTop, 1920 + panes.MemosHeight);
    QCOMPARE(panes.PreviewTop, panes.SplitterTop + 60);
    // Where no minimum applies, both panes end 600 to 645 twips above the bottom edge.
    const MemoPaneTwips tall = modMainLayout::FormResize(12000, 9000, panes);
    QCOMPARE(9000 - (2760 + tall.FoldersHeight), 645);
    QCOMPARE(9000 - (tall.PreviewTop + tall.PreviewHeight), 600);
    QCOMPARE(12000 - (3240 + tall.MemosWidth), 225);
}

void tst_mainrules::resize_widthChanges_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("change");
    // Above 9600 a width change passes one for one into MemosWidth, down to 15 twips. At 9000 and
    // 8000 the list width does not change.
    QTest::newRow("wider by 1000") << 9600.0 << 10600.0 << 1000;
    QTest::newRow("narrower by 15") << 10600.0 << 10585.0 << -15;
    QTest::newRow("both below 9600") << 9000.0 << 8000.0 << 0;
}

void tst_mainrules::resize_widthChanges() {
    QFETCH(double, from);
    QFETCH(double, to);
    const MemoPaneTwips before = modMainLayout::FormResize(from, 6270, modMainLayout::DesignedPanes());
    const MemoPaneTwips after = modMainLayout::FormResize(to, 6270, before);
    QTEST(after.MemosWidth - before.MemosWidth, "change");
}

void tst_mainrules::resize_lowWindowKeepsMinimums() {
    // At height 4000 the free space, 4000 - 600 - 1920 = 1480, is less than 2450, so the stack
    // keeps 2450. The folder list would be 4000 - 2760 - 645 = 595, so it keeps 1500.
    MemoPaneTwips panes = modMainLayout::FormResize(9600, 4000, modMainLayout::DesignedPanes());
    QCOMPARE(panes.MemosHeight + 60 + panes.PreviewHeight, 2450);
    QCOMPARE(panes.FoldersHeight, 1500);
    // A list dragged small stays at 500 at least, however low the window gets.
    panes = *modMainLayout::MoveSplitter(modMainLayout::FormResize(9600, 6270, panes), -1000);
    for (double height : {4969.0, 300.0, 0.0}) {
        panes = modMainLayout::FormResize(9600, height, panes);
        QVERIFY(panes.MemosHeight >= 500);
        QVERIFY(panes.PreviewHeight >= 0);
        QCOMPARE(panes.MemosHeight + 60 + panes.PreviewHeight, 2450);
    }
}

void tst_mainrules::splitter_limits_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("moves");
    // At the restored size the list is 1920..(1920 + h) and the preview ends at 5670.
    QTest::newRow("down a little") << 300.0 << true;
    QTest::newRow("up a little") << -300.0 << true;
    QTest::newRow("no move") << 0.0 << false;
    QTest::newRow("list down to 500") << -(2160.0 - 500) << false;
    QTest::newRow("list at 501") << -(2160.0 - 501) << true;
    QTest::newRow("preview room 560") << (5670.0 - 560 - (1920 + 2160)) << false;
    QTest::newRow("preview room 561") << (5670.0 - 561 - (1920 + 2160)) << true;
}

void tst_mainrules::splitter_limits() {
    QFETCH(double, y);
    QFETCH(bool, moves);
    const MemoPaneTwips panes = modMainLayout::FormResize(9600, 6270, modMainLayout::DesignedPanes());
    QCOMPARE(panes.MemosHeight, 2160);
    const auto moved = modMainLayout::MoveSplitter(panes, y);
    // Refused moves and a zero move return an empty optional.
    QCOMPARE(moved.has_value(), moves);
    if (moved) {
        // The splitter moves by exactly y. The list follows it, and the preview keeps its bottom
        // edge while its top moves.
        QCOMPARE(moved->SplitterTop, panes.SplitterTop + static_cast<int>(y));
        QCOMPARE(moved->MemosHeight, moved->SplitterTop - 1920);
        QCOMPARE(moved->PreviewTop, moved->SplitterTop + 60);
        // The preview's bottom edge stays.
        QCOMPARE(moved->PreviewTop + moved->PreviewHeight, panes.PreviewTop + panes.PreviewHeight);
    }
}

void tst_mainrules::folderButtons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("highest");
    QTest::addColumn<bool>("renameDelete");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    // The default folder, index 0, allows only creating a folder. Up is off for index 1, the first
    // own folder, and down is off at highest, so a lone own folder can move neither way.
    QTest::newRow("default folder") << 0 << 3 << false << false << false;
    QTest::newRow("A of A B C") << 1 << 3 << true << false << true;
    QTest::newRow("B of A B C") << 2 << 3 << true << true << true;
    QTest::newRow("C of A B C") << 3 << 3 << true << true << false;
    QTest::newRow("single own folder") << 1 << 1 << true << false << false;
}

void tst_mainrules::folderButtons() {
    QFETCH(int, index);
    QFETCH(int, highest);
    const FolderButtons buttons = FolderButtonStates(index, highest);
    QVERIFY(buttons.CreateNewFolder);
    QTEST(buttons.RenameFolder, "renameDelete");
    QTEST(buttons.DeleteFolder, "renameDelete");
    QTEST(buttons.MoveFolderUp, "up");
    QTEST(buttons.MoveFolderDown, "down");
}

void tst_mainrules::distinctOrderNos() {
    using V = std::vector<qint32>;
    // A repeat is raised by one and later values are pushed along: in {2,3,3,4,9} the second 3
    // becomes 4, which meets the 4, so that becomes 5, and 9 stays.
    QCOMPARE(DistinctOrderNos(V{1, 2, 5}), (V{1, 2, 5}));
    QCOMPARE(DistinctOrderNos(V{3, 3}), (V{3, 4}));
    QCOMPARE(DistinctOrderNos(V{2, 3, 3, 4, 9}), (V{2, 3, 4, 5, 9}));
    QCOMPARE(DistinctOrderNos(V{}), V{});
}

void tst_mainrules::memoButtons_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("draft");
    QTest::addColumn<QString>("expected"); // open move delete print reply, then the preview
    // Each letter marks an enabled button and "-" a disabled one; the last letter is the preview:
    // E empty, S the selected memo, N the new-memos text.
    QTest::newRow("empty folder") << 0 << kReadMemosFolder << false << "-----E";
    QTest::newRow("new memos, one") << 1 << kNewMemosFolder << false << "O----N";
    QTest::newRow("new memos, two") << 2 << kNewMemosFolder << false << "-----E";
    QTest::newRow("drafts, one draft") << 1 << kDraftMemosFolder << true << "O-DP-S";
    QTest::newRow("read memos, two") << 2 << kReadMemosFolder << false << "-MDP-E";
    QTest::newRow("read memos, one") << 1 << kReadMemosFolder << false << "OMDPRS";
    QTest::newRow("own folder, one draft") << 1 << "Projects" << true << "OMDP-S";
    QTest::newRow("trash, one") << 1 << kTrashFolder << false << "OMDPRS";
}

void tst_mainrules::memoButtons() {
    QFETCH(int, selected);
    QFETCH(QString, folder);
    QFETCH(bool, draft);
    const MemoButtons b = MemoButtonStates(selected, folder, draft);
    // Maps the three Preview values to the letters used in the expected strings.
    const QString preview = b.PreviewShows == Preview::Empty          ? "E"
                            : b.PreviewShows == Preview::SelectedMemo ? "S"
                                                                      : "N";
    const QString got = QString(b.OpenMemo ? "O" : "-") + (b.MoveMemo ? "M" : "-") + (b.DeleteMemo ? "D" : "-") +
                        (b.PrintMemo ? "P" : "-") + (b.ReplyAndForward ? "R" : "-") + preview;
    QTEST(got, "expected");
}

void tst_mainrules::dateTexts() {
    const QDate date(1999, 12, 3);
    const QTime time(14, 5, 9);
    // The format is weekday-H:mm-day month 'yy: the hour has no leading zero, and the year has two
    // digits after an apostrophe.
    QCOMPARE(DisplayDate(date, time, QLocale(QLocale::English)), QStringLiteral("Fri-14:05-3 Dec '99"));
    QCOMPARE(DisplayDate(QDate(2007, 1, 1), QTime(9, 0, 0), QLocale(QLocale::English)),
             QStringLiteral("Mon-9:00-1 Jan '07"));
    QCOMPARE(SortDate(date, time), QStringLiteral("1999/12/03 14:05:09"));
    // SortDate pads every field, so string order is time order: 2000/01/01 sorts after 1999/12/03.
    QVERIFY(SortDate(QDate(2000, 1, 1), QTime(0, 0, 0)) > SortDate(date, time));
    // The display date says what the locale's own date formatting says, in every kind of locale.
    const QDate dates[] = {date, QDate(2026, 2, 28), QDate(2001, 7, 15), QDate(2010, 10, 10)};
    for (const QLocale& locale : {QLocale(QLocale::German), QLocale(QLocale::French), QLocale(QLocale::Japanese),
                                  QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Russian)})
        for (const QDate& d : dates)
            QCOMPARE(DisplayDate(d, QTime(0, 7, 30), locale),
                     locale.toString(QDateTime(d, QTime(0, 7, 30)), QStringLiteral("ddd-H:mm-d MMM ''yy")));
}

void tst_mainrules::toFromText_data() {
    QTest::addColumn<bool>("draft");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");
    // A draft, or a memo the user sent, names the recipients. A sender that differs from clerk1
    // only in case is still someone else and shows FROM.
    QTest::newRow("draft") << true << "clerk1"
                           << "DRAFT: Bob Two, Ann Three";
    QTest::newRow("from someone else") << false << "bob2"
                                       << "FROM: Bob Two";
    QTest::newRow("sender differs in case only") << false << "Clerk1"
                                                 << "FROM: Bob Two";
    QTest::newRow("sent by the user") << false << "clerk1"
                                      << "TO: Bob Two, Ann Three";
}

void tst_mainrules::toFromText() {
    QFETCH(bool, draft);
    QFETCH(QString, from);
    const bool sender = ToFromShowsSender(draft, from, "clerk1");
    // The name passed is the sender when ToFromShowsSender says so, and the recipient list
    // otherwise, as the expected texts need.
    QTEST(ToFromText(draft, sender, sender ? "Bob Two" : "Bob Two, Ann Three"), "expected");
}

void tst_mainrules::newMemosMessage() {
    // One memo takes the singular "memo"; three take "memos".
    QCOMPARE(NewMemosMessage(1), QStringLiteral("You have received 1 new memo"));
    QCOMPARE(NewMemosMessage(3), QStringLiteral("You have received 3 new memos"));
}

void tst_mainrules::trashAge_data() {
    QTest::addColumn<int>("memoDaysBack");
    QTest::addColumn<int>("enteredDaysBack");
    QTest::addColumn<bool>("expired");
    // In every row, a memo expires only when both its date and its entry into the trash are more
    // than 7 calendar days back. A 30-day-old memo put in the trash today stays.
    QTest::newRow("8 days, in the trash for 8") << 8 << 8 << true;
    QTest::newRow("7 days, in the trash for 7") << 7 << 7 << false;
    QTest::newRow("30 days, put in the trash today") << 30 << 0 << false;
    QTest::newRow("30 days, in the trash for 8") << 30 << 8 << true;
}

void tst_mainrules::trashAge() {
    QFETCH(int, memoDaysBack);
    QFETCH(int, enteredDaysBack);
    // Calendar days count midnights: 23:59 eight days back is eight days back at 00:01 today.
    const QDateTime now(QDate(2024, 3, 10), QTime(0, 1, 0));
    const QDateTime memoDate(now.date().addDays(-memoDaysBack), QTime(23, 59, 0));
    const QDateTime entered(now.date().addDays(-enteredDaysBack), QTime(23, 59, 0));
    QTEST(TrashMemoExpired(memoDate, entered, now, 7), "expired");
}

QTEST_GUILESS_MAIN(tst_mainrules)
#include "tst_mainrules.moc"
