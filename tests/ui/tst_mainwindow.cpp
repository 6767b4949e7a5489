/*
 * Qt Test cases that drive the main window through MainWindowFixture: each case writes folders and
 * memos into the fixture's store, opens the window with SetUp, then clicks, presses keys or
 * answers modal dialogs through ModalScript. It then checks the widgets, the globals such as
 * gsCurrentFolder and giFolderFont, and the files left in the store. Everything a case needs on
 * disk is written before SetUp, and Restart reopens the window on the same store, so anything the
 * window must persist is checked after it. The helpers turn button states into space-joined names,
 * so that one comparison covers a whole group.
 */
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "startup/Settings.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modWindows.h"
#include "ui/main/MainButton.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using Memo = MainWindowFixture::Memo;

namespace {

// The enabled memo buttons, in the order of the window.
QString EnabledMemoButtons(const MainWindowFixture& f) {
    // Each name is checked in the fixed order of the list, and mid(3) drops the "cmd" prefix, so
    // "cmdOpenMemo" reports as "OpenMemo"; with none enabled the join yields an empty string,
    // which is what the no-selection checks compare against.
    QStringList enabled;
    for (const char* name : {"cmdOpenMemo", "cmdMoveMemo", "cmdDeleteMemo", "cmdPrintMemo", "cmdReplyToSender",
                             "cmdReplyToAll", "cmdForwardMemo"})
        if (f.Button(QLatin1String(name))->isEnabled())
            enabled << QLatin1String(name).mid(3);
    return enabled.join(' ');
}

// Works like EnabledMemoButtons, over the five folder buttons, so a result such as
// "CreateNewFolder RenameFolder DeleteFolder MoveFolderDown" pins the exact set that is enabled.
QString EnabledFolderButtons(const MainWindowFixture& f) {
    QStringList enabled;
    for (const char* name :
         {"cmdCreateNewFolder", "cmdRenameFolder", "cmdDeleteFolder", "cmdMoveFolderUp", "cmdMoveFolderDown"})
        if (f.Button(QLatin1String(name))->isEnabled())
            enabled << QLatin1String(name).mid(3);
    return enabled.join(' ');
}

// Five memos in "[Read Memos]", subjects M1..M5 in date order, written out of order.
void FiveReadMemos(MainWindowFixture& f) {
    // Writing in the order 3, 1, 5, 2, 4 means a list reading M1..M5 can only come from sorting by
    // date, not from the order of the files. Each content uses CRLF, which the preview checks
    // expect to appear as a bare "\n".
    for (int i : {3, 1, 5, 2, 4}) {
        Memo memo;
        memo.Subject = QStringLiteral("M%1").arg(i);
        memo.Content = QStringLiteral("line one\r\nline %1").arg(i);
        memo.Date = Day(i);
        f.WriteMemo(kReadMemosFolder, memo);
    }
}

// FolderEntries starts with these five in this order, so own folders begin at index 5, which is
// why later cases use mid(5) and expect own folder rows above 5.
const QStringList kDefaultFolders = {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder,
                                     kTrashFolder};
} // namespace

// Qt Test runs these private slots as separate cases, and each one builds a fresh fixture, so no
// case depends on another's state.
class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    void setUp_showsFoldersAndNewMemosInDateOrder();
    void resize_placesPanesByTwips_data();
    void resize_placesPanesByTwips();
    void splitter_dragMovesAndEndsSideways();
    void escEndsTheProgram();
    void folderButtons_followTheFolderShown();
    void createFolder_refusesTakenNamesAlsoWithBlanks();
    void renameFolder();
    void deleteFolder_askedAndMemosToTrash();
    void moveFolderUp_survivesRestart();
    void moveFolder_equalOrderNumbersGetDistinct();
    void memoButtonsAndPreview_followSelection();
    void headerClicks_sortByHiddenDate();
    void deleteKey_movesToTrashAndSelectsNext();
    void deleteKey_ignoredWhereItMustNot();
    void deleteButton_severalRowsNoneSkipped();
    void deleteInTrash_destroysForGood();
    void options_okAppliesCancelDoesNot();
};

void tst_mainwindow::setUp_showsFoldersAndNewMemosInDateOrder() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("Projects"), 1);
    f.MakeOwnFolder(QStringLiteral("Archive"), 2);
    // The fields run subject, content, sender, recipients, date; the sender's id is shown as a
    // name, so "ann3" appears as "Ann Three" in the list.
    Memo late{QStringLiteral("late"), {}, QStringLiteral("bob2"), {QStringLiteral("clerk1")}, Day(20)};
    Memo early{QStringLiteral("early"), {}, QStringLiteral("ann3"), {QStringLiteral("clerk1")}, Day(2)};
    early.Critical = true;
    Memo middle{QStringLiteral("middle"), {}, QStringLiteral("bob2"), {QStringLiteral("clerk1")}, Day(9)};
    // The memos are written late, early, middle, so the expected order early, middle, late shows
    // the list is ordered by date.
    for (const Memo& memo : {late, early, middle})
        f.WriteMemo(kNewMemosFolder, memo);
    f.SetUp();

    // The title joins the program name, the user id and that user's full name.
    QCOMPARE(f.Window->windowTitle(), QStringLiteral("Kelvanote - clerk1 - Clerk One"));
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"Projects", "Archive"}));
    // At start the first row, "[New Memos]", is both highlighted and the current folder.
    QCOMPARE(f.Folders()->currentRow(), 0);
    QCOMPARE(gsCurrentFolder, kNewMemosFolder);
    QTreeWidget* list = f.Memos();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Date"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("To/From"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("Subject"));
    QVERIFY(list->isColumnHidden(3));
    QCOMPARE(f.Subjects(), (QStringList{"early", "middle", "late"}));
    const QTreeWidgetItem* first = list->topLevelItem(0);
    QCOMPARE(first->text(1), QStringLiteral("FROM: Ann Three"));
    // Column 3 stays hidden and holds the date as a fixed-width year-first string, which sorts as
    // text in date order; column 0 shows the same date in the system locale's format.
    QCOMPARE(first->text(3), QStringLiteral("1999/12/02 09:00:00"));
    QCOMPARE(first->text(0), QLocale::system().toString(Day(2), QStringLiteral("ddd-H:mm-d MMM ''yy")));
    // The critical memo has its own icon.
    QVERIFY(first->icon(0).cacheKey() != list->topLevelItem(1)->icon(0).cacheKey());
    // Two ordinary memos share one icon, so a differing cacheKey in row 0 can only come from its
    // critical flag.
    QCOMPARE(list->topLevelItem(1)->icon(0).cacheKey(), list->topLevelItem(2)->icon(0).cacheKey());
    // No memo is selected yet, so none of the memo buttons are enabled, while the commands that
    // need no memo are.
    QCOMPARE(EnabledMemoButtons(f), QString());
    QVERIFY(f.Button("cmdNewMemo")->isEnabled() && f.Button("cmdOptions")->isEnabled());
    QVERIFY(f.Button("cmdShowAllUsers")->isEnabled() && f.Button("cmdChangeUserProfile")->isEnabled());
    QCOMPARE(f.Preview(), QString());
}

void tst_mainwindow::resize_placesPanesByTwips_data() {
    QTest::addColumn<double>("points");
    // Small enough that every caption fits its designed tile, and the tests' own system font, in
    // which some tiles grow.
    QTest::newRow("every caption fits") << 6.0;
    // A size of 0 keeps the application's own font, since the case only sets a font when points is
    // above zero.
    QTest::newRow("system font") << 0.0;
}

void tst_mainwindow::resize_placesPanesByTwips() {
    QFETCH(double, points);
    const QFont systemFont = QApplication::font();
    // QCOMPARE returns from the function on failure, so the guard is what restores the application
    // font for the cases that run afterwards.
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(systemFont); });
    if (points > 0) {
        QFont font = systemFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    using modWindows::TwipsToPixels;
    // Both corners are converted, and right and bottom come from the converted far edge minus one,
    // so a control designed to start where another ends starts on the next pixel with no gap or
    // overlap from rounding.
    const auto twips = [](int iLeft, int iTop, int iWidth, int iHeight) {
        return QRect(QPoint(TwipsToPixels(iLeft), TwipsToPixels(iTop)),
                     QPoint(TwipsToPixels(iLeft + iWidth) - 1, TwipsToPixels(iTop + iHeight) - 1));
    };
    // How much wider than designed the widest caption of a group needs its tiles, in their own type.
    const auto growth = [&](const QStringList& tiles, const QRect& designed) {
        // Starts from the designed width and takes the largest NeededWidth over the group,
        // returning only the excess: for a designed 98 px and a widest need of 110 px it returns
        // 12, and 0 when every caption fits.
        int needed = designed.width();
        for (const QString& name : tiles) {
            auto* tile = qobject_cast<clsWrapButton*>(f.Button(name));
            needed = std::max(needed, tile->NeededWidth(designed.width(), designed.height()));
        }
        return needed - designed.width();
    };
    const QStringList memoTiles = {"cmdNewMemo",   "cmdOpenMemo", "cmdMoveMemo", "cmdDeleteMemo",
                                   "cmdPrintMemo", "cmdFind",     "cmdOptions"};
    const int left = growth({"cmdCreateNewFolder", "cmdRenameFolder", "cmdDeleteFolder"}, twips(60, 60, 1470, 380));
    const int right = growth({"cmdMoveFolderUp", "cmdMoveFolderDown"}, twips(1590, 60, 1470, 585));
    const int memo = growth(memoTiles, twips(45, 45, 585, 870));
    const int help = growth({"cmdHelp", "cmdExit"}, twips(7755, 105, 600, 300));
    const int user = growth({"cmdShowAllUsers", "cmdChangeUserProfile"}, twips(45, 45, 1200, 690));
    const int reply = growth({"cmdReplyToSender", "cmdReplyToAll", "cmdForwardMemo"}, twips(45, 45, 1110, 690));
    // At 6 points every group must fit, so the sum is 0; with the system font the memo tiles must
    // grow, or that row checks nothing beyond the first.
    const int growths = left + right + memo + help + user + reply;
    if (points > 0)
        QCOMPARE(growths, 0);
    else
        QVERIFY2(memo > 0, "the system font no longer grows the memo tiles: the second row tests nothing new");

    // Every control where the twips put it, moved right by exactly what the tiles on its left grew,
    // and wider by exactly what its own tiles grew.
    struct Placed {
        QString Name;
        QRect Designed;
        int Shift;
        int Growth;
    };
    // Both folder button columns sit side by side, so everything to the right of them moves by the
    // sum of their growths.
    const int shift = left + right;
    // Tiles inside a frame are placed relative to that frame, so they carry no frame shift. The
    // memo frame widens by seven memo growths because seven tiles stand in one row, and the reply
    // frame by three.
    QList<Placed> placed = {
        {"cmdCreateNewFolder", twips(60, 60, 1470, 380), 0, left},
        {"cmdRenameFolder", twips(60, 470, 1470, 380), 0, left},
        {"cmdDeleteFolder", twips(60, 880, 1470, 380), 0, left},
        {"cmdMoveFolderUp", twips(1590, 60, 1470, 585), left, right},
        {"cmdMoveFolderDown", twips(1590, 675, 1470, 585), left, right},
        {"frameFolderButtons", twips(60, 1020, 3120, 1320), 0, shift},
        {"lblFolders", twips(240, 2420, 2775, 300), 0, shift},
        {"frameMemoButtons", twips(3240, 60, 4455, 960), shift, 7 * memo},
        {"cmdHelp", twips(7755, 105, 600, 300), shift + 7 * memo, help},
        {"cmdExit", twips(7755, 435, 600, 300), shift + 7 * memo, help},
        {"imgOrvane", twips(8415, 60, 960, 675), shift + 7 * memo + help, 0},
        {"frameUserInfo", twips(3240, 1080, 2535, 780), shift, 2 * user},
        {"cmdShowAllUsers", twips(45, 45, 1200, 690), 0, user},
        {"cmdChangeUserProfile", twips(1290, 45, 1200, 690), user, user},
        {"frameReplyAndForward", twips(5835, 1080, 3510, 780), shift + 2 * user, 3 * reply},
        {"cmdReplyToSender", twips(45, 45, 1110, 690), 0, reply},
        {"cmdReplyToAll", twips(1200, 45, 1110, 690), reply, reply},
        {"cmdForwardMemo", twips(2355, 45, 1110, 690), 2 * reply, reply},
    };
    // Tiles stand every 630 twips, a 585-twip tile plus a 45-twip gap, and each one moves by the
    // growth of the tiles before it: tile 2 is designed at twips(1305, 45, 585, 870) and shifted
    // by 2 * memo.
    for (int tile = 0; tile < memoTiles.size(); ++tile)
        placed.append({memoTiles[tile], twips(45 + tile * 630, 45, 585, 870), tile * memo, memo});
    for (const Placed& control : placed) {
        const auto* widget = window.findChild<QWidget*>(control.Name);
        QVERIFY2(widget, qPrintable(control.Name));
        // translated moves the whole rectangle, and adjusted then widens it at the right edge
        // only, so the left edge stays at the shifted position.
        const QRect expected = control.Designed.translated(control.Shift, 0).adjusted(0, 0, control.Growth, 0);
        QVERIFY2(widget->geometry() == expected, qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5, not %6,%7 %8 x %9")
                                                                .arg(control.Name)
                                                                .arg(widget->x())
                                                                .arg(widget->y())
                                                                .arg(widget->width())
                                                                .arg(widget->height())
                                                                .arg(expected.x())
                                                                .arg(expected.y())
                                                                .arg(expected.width())
                                                                .arg(expected.height())));
    }
    // The smallest window: the designed one, wider by what the wider row of controls grew, or as
    // wide as the web address under the logo needs.
    const int webSite = window.findChild<QLabel*>(QStringLiteral("lblWebSite"))->geometry().right() + 1;
    // The top row ends at the logo (8415 + 960 twips) and the lower row at the reply frame (5835 +
    // 3510 twips); whichever reaches further after growth, or the web label's right edge, sets the
    // width, plus a 120-twip margin.
    QCOMPARE(window.minimumWidth(), std::max({TwipsToPixels(8415 + 960) + shift + 7 * memo + help,
                                              TwipsToPixels(5835 + 3510) + shift + 2 * user + 3 * reply, webSite}) +
                                        TwipsToPixels(120));

    // The outer size 9600 x 6270 twips; grown tiles make the smallest window wider than that, yet
    // the arithmetic below it is the same.
    if (growths > 0)
        window.setMinimumSize(0, 0);
    // The frame's extra size is subtracted so that the outer window, frame included, comes to
    // exactly 9600 x 6270 twips.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(TwipsToPixels(9600) - frame.width(), TwipsToPixels(6270) - frame.height());
    // Panes reports in twips, so these values hold however far the grown tiles pushed the
    // controls; 3750 is the memo list, the 60-twip splitter and the preview together.
    QCOMPARE(window.Panes().MemosWidth, 6135);
    QCOMPARE(window.Panes().FoldersHeight, 2865);
    QCOMPARE(window.Panes().MemosHeight + 60 + window.Panes().PreviewHeight, 3750);
    QCOMPARE(f.Memos()->x(), TwipsToPixels(3240) + shift);
    QCOMPARE(f.Memos()->width(), TwipsToPixels(6135));
    QCOMPARE(f.Folders()->geometry(), twips(240, 2760, 2775, 2865).adjusted(0, 0, shift, 0));
    // Narrower than the restored size: the memo area keeps its minimum.
    window.setMinimumSize(0, 0);
    // With the minimum lifted, 100 px narrower does not shrink the memo area below 6135 twips.
    window.resize(window.width() - 100, window.height());
    QCOMPARE(window.Panes().MemosWidth, 6135);
    // 1500 twips wider: the memo area takes it all, less what the controls on its left grew by.
    window.resize(TwipsToPixels(9600 + 1500) - frame.width(), window.height());
    // The whole extra 1500 twips goes to the memo list, less the shift, because the list starts
    // that much further right.
    QCOMPARE(f.Memos()->width(), TwipsToPixels(6135 + 1500) - shift);
}

// Pressing at the splitter's top centre and moving 20 px down must grow the list by the same 20 px
// and keep the splitter directly under it.
void tst_mainwindow::splitter_dragMovesAndEndsSideways() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    auto* splitter = window.findChild<QLabel*>(QStringLiteral("lblSplitter"));
    const int listHeight = f.Memos()->height();
    const QPoint grip(splitter->width() / 2, 0);
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, 20));
    QCOMPARE(f.Memos()->height(), listHeight + 20);
    QCOMPARE(splitter->y(), f.Memos()->geometry().bottom() + 1);
    // Dragged far up, the list keeps more than 500 twips: nothing moves.
    QTest::mouseMove(splitter, QPoint(grip.x(), -f.Memos()->height()));
    // The height is unchanged from before the upward drag, so a move that would leave the list too
    // short is ignored rather than clamped.
    QCOMPARE(f.Memos()->height(), listHeight + 20);
    // Off the splitter to the side, the drag ends.
    QTest::mouseMove(splitter, QPoint(splitter->width() + 5, 10));
    // After the sideways exit, a move back over the splitter no longer resizes, because
    // mbDraggingSplitter was cleared.
    QTest::mouseMove(splitter, grip + QPoint(0, 10));
    QCOMPARE(f.Memos()->height(), listHeight + 20);
    QVERIFY(!window.mbDraggingSplitter);
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, grip);
}

void tst_mainwindow::escEndsTheProgram() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    // Escape on the folder list closes the window, which is checked through its visibility.
    QTest::keyClick(f.Folders(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// Move Up is missing on the first own folder and Move Down on the last; a default folder such as
// the trash allows only creating a folder.
void tst_mainwindow::folderButtons_followTheFolderShown() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("A"), 1);
    f.MakeOwnFolder(QStringLiteral("B"), 2);
    f.MakeOwnFolder(QStringLiteral("C"), 3);
    f.SetUp();
    QCOMPARE(EnabledFolderButtons(f), QStringLiteral("CreateNewFolder"));
    f.ChooseFolder("A");
    QCOMPARE(EnabledFolderButtons(f), QStringLiteral("CreateNewFolder RenameFolder DeleteFolder MoveFolderDown"));
    f.ChooseFolder("B");
    QCOMPARE(EnabledFolderButtons(f),
             QStringLiteral("CreateNewFolder RenameFolder DeleteFolder MoveFolderUp MoveFolderDown"));
    f.ChooseFolder("C");
    QCOMPARE(EnabledFolderButtons(f), QStringLiteral("CreateNewFolder RenameFolder DeleteFolder MoveFolderUp"));
    f.ChooseFolder(kTrashFolder);
    QCOMPARE(EnabledFolderButtons(f), QStringLiteral("CreateNewFolder"));
}

void tst_mainwindow::createFolder_refusesTakenNamesAlsoWithBlanks() {
    MainWindowFixture f;
    f.SetUp();
    {
        // ModalScript answers successive modal dialogs with the given functions, and Done reports
        // how many it answered.
        ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("projects")); }});
        f.Click("cmdCreateNewFolder");
        QCOMPARE(script.Done(), 1);
    }
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"projects"}));
    // A new folder gets order number 1 in its directory name and is listed after the defaults,
    // while the folder shown stays "[New Memos]".
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-projects")));
    QCOMPARE(gsCurrentFolder, kNewMemosFolder);

    QString reopenedWith;
    {
        // "Projects  " matches the existing "projects" once its trailing blanks are dropped and
        // case is ignored, so the name is refused and the dialog opens again with the trimmed
        // text; " Plans " is then created as "Plans" with order number 2.
        ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("Projects  ")); },
                            [&reopenedWith](QDialog* d) {
                                reopenedWith = d->findChild<QLineEdit*>(QStringLiteral("txtFieldValue"))->text();
                                TypeAndConfirm(d, QStringLiteral(" Plans "));
                            }});
        f.Click("cmdCreateNewFolder");
        QCOMPARE(script.Done(), 2);
    }
    QCOMPARE(f.Model.Ui->InfoMessages, QStringList{"There is already a folder called 'Projects'"});
    QCOMPARE(reopenedWith, QStringLiteral("Projects"));
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"projects", "Plans"}));
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-2-Plans")));
}

void tst_mainwindow::renameFolder() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("Projects"), 4);
    f.SetUp();
    f.ChooseFolder("Projects");
    {
        // Changing only the case is checked through the directory, which must still exist as
        // "KvNtO-4-Projects".
        ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("PROJECTS")); }});
        f.Click("cmdRenameFolder");
    }
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects")));
    {
        ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("Plans")); }});
        f.Click("cmdRenameFolder");
    }
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"Plans"}));
    QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("Plans"));
    QCOMPARE(gsCurrentFolder, QStringLiteral("Plans"));
    // Renaming keeps the order number 4 and renames the directory instead of creating a new one.
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-4-Plans")));
    QVERIFY(!f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects")));
}

void tst_mainwindow::deleteFolder_askedAndMemosToTrash() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("Projects"), 1);
    for (int i = 1; i <= 3; ++i)
        f.WriteMemo(QStringLiteral("Projects"), Dated(QStringLiteral("P%1").arg(i), Day(i)), 1);
    f.SetUp();
    f.ChooseFolder("Projects");
    QCOMPARE(f.Subjects().size(), 3);
    {
        // Answering No must leave the three memo files and all six folder entries in place.
        ModalScript script({[](QDialog* d) { Press(d, QStringLiteral("cmdNo")); }});
        f.Click("cmdDeleteFolder");
    }
    QCOMPARE(f.FilesIn("KvNtO-1-Projects").size(), 3);
    QCOMPARE(f.FolderEntries().size(), 6);
    {
        ModalScript script({[](QDialog* d) { Press(d, QStringLiteral("cmdYes")); }});
        f.Click("cmdDeleteFolder");
        QCOMPARE(script.Done(), 1);
    }
    QVERIFY(!f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-Projects")));
    QCOMPARE(f.FilesIn("KvNtO-[Trash]").size(), 3);
    QCOMPARE(f.FolderEntries(), kDefaultFolders);
    // The deleted folder was the last: the one before it is shown, with the memos just put there.
    QCOMPARE(gsCurrentFolder, kTrashFolder);
    QCOMPARE(f.Folders()->currentRow(), 4);
    QCOMPARE(f.Subjects(), (QStringList{"P1", "P2", "P3"}));
}

// Moving B up swaps the order numbers in the directory names, 1-B and 2-A, which is what makes the
// new order survive Restart.
void tst_mainwindow::moveFolderUp_survivesRestart() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("A"), 1);
    f.MakeOwnFolder(QStringLiteral("B"), 2);
    f.WriteMemo(QStringLiteral("B"), Dated(QStringLiteral("in B"), Day(1)), 2);
    f.SetUp();
    f.ChooseFolder("B");
    f.Click("cmdMoveFolderUp");
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"B", "A"}));
    QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("B"));
    QCOMPARE(gsCurrentFolder, QStringLiteral("B"));
    QCOMPARE(f.Subjects(), QStringList{"in B"});
    QCOMPARE(EnabledFolderButtons(f), QStringLiteral("CreateNewFolder RenameFolder DeleteFolder MoveFolderDown"));
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-B")));
    QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-2-A")));
    f.Restart();
    QCOMPARE(f.FolderEntries(), (kDefaultFolders + QStringList{"B", "A"}));
    f.ChooseFolder("B");
    QCOMPARE(f.Subjects(), QStringList{"in B"});
}

// A and B share order number 3, so their listed order is read back instead of assumed; after the
// move both must carry distinct numbers, or Restart could list them in another order.
void tst_mainwindow::moveFolder_equalOrderNumbersGetDistinct() {
    MainWindowFixture f;
    f.MakeOwnFolder(QStringLiteral("A"), 3);
    f.MakeOwnFolder(QStringLiteral("B"), 3);
    f.MakeOwnFolder(QStringLiteral("C"), 4);
    f.SetUp();
    const QStringList before = f.FolderEntries().mid(5);
    QCOMPARE(before.last(), QStringLiteral("C"));
    f.ChooseFolder(before[1]);
    f.Click("cmdMoveFolderUp");
    const QStringList after = f.FolderEntries().mid(5);
    QCOMPARE(after, (QStringList{before[1], before[0], "C"}));
    QCOMPARE(f.Folders()->currentItem()->text(), before[1]);
    f.Restart();
    QCOMPARE(f.FolderEntries().mid(5), after);
}

void tst_mainwindow::memoButtonsAndPreview_followSelection() {
    MainWindowFixture f;
    f.WriteMemo(kNewMemosFolder, Dated(QStringLiteral("new"), Day(1), QStringLiteral("secret")));
    FiveReadMemos(f);
    Memo draft{QStringLiteral("draft"),
               QStringLiteral("half done"),
               QStringLiteral("clerk1"),
               {QStringLiteral("bob2"), QStringLiteral("ann3")},
               Day(3)};
    draft.Draft = true;
    f.WriteMemo(kDraftMemosFolder, draft);
    f.SetUp();

    f.ClickRow(0);
    QCOMPARE(EnabledMemoButtons(f), QStringLiteral("OpenMemo"));
    // "[New Memos]" allows only Open, and the preview shows a fixed notice instead of the content,
    // since the memo text is not shown there.
    QCOMPARE(f.Preview(), QStringLiteral("CANT DISPLAY MEMO IN THIS BOX WHEN IN THE 'NEW MEMOS' FOLDER"));

    f.ChooseFolder(kReadMemosFolder);
    QCOMPARE(f.Preview(), QString());
    f.ClickRow(1);
    QCOMPARE(EnabledMemoButtons(f), QStringLiteral("OpenMemo MoveMemo DeleteMemo PrintMemo ReplyToSender "
                                                   "ReplyToAll ForwardMemo"));
    // After the date sort, row 1 is M2, and its CRLF content is previewed with a bare "\n".
    QCOMPARE(f.Preview(), QStringLiteral("line one\nline 2"));
    f.ClickRow(3, Qt::ControlModifier);
    // With two rows selected, the commands for a single memo (Open, the replies, Forward) are
    // disabled and the preview is cleared.
    QCOMPARE(EnabledMemoButtons(f), QStringLiteral("MoveMemo DeleteMemo PrintMemo"));
    QCOMPARE(f.Preview(), QString());
    // Choosing the folder shown again only clears the preview and reads nothing.
    f.ClickRow(2);
    QCOMPARE(f.Preview(), QStringLiteral("line one\nline 3"));
    f.Model.Ui->Log.clear();
    f.ChooseFolder(kReadMemosFolder);
    // The log is cleared first, so any "status" entry would have to come from choosing the same
    // folder again; none must appear, which shows the folder was not read.
    QVERIFY(!f.Model.Ui->Log.join(' ').contains(QStringLiteral("status")));
    QCOMPARE(f.Preview(), QStringLiteral("line one\nline 3"));

    f.ChooseFolder(kDraftMemosFolder);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("DRAFT: Bob Two, Ann Three"));
    f.ClickRow(0);
    // A draft allows Open, Delete and Print, but not Move or the reply and forward commands.
    QCOMPARE(EnabledMemoButtons(f), QStringLiteral("OpenMemo DeleteMemo PrintMemo"));
    QCOMPARE(f.Preview(), QStringLiteral("half done"));
}

void tst_mainwindow::headerClicks_sortByHiddenDate() {
    MainWindowFixture f;
    FiveReadMemos(f);
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    QCOMPARE(f.Subjects(), (QStringList{"M1", "M2", "M3", "M4", "M5"}));
    // The list is already ascending by date, so the first click on the Date header keeps that
    // order and the second reverses it.
    f.ClickHeader(0);
    QCOMPARE(f.Subjects(), (QStringList{"M1", "M2", "M3", "M4", "M5"}));
    f.ClickHeader(0);
    QCOMPARE(f.Subjects(), (QStringList{"M5", "M4", "M3", "M2", "M1"}));
    QVERIFY(f.Window->mbMemoListSorted);
}

void tst_mainwindow::deleteKey_movesToTrashAndSelectsNext() {
    MainWindowFixture f;
    FiveReadMemos(f);
    f.SetUp();
    f.ChooseFolder(kTrashFolder); // the trash's memos are loaded and follow the move
    f.ChooseFolder(kReadMemosFolder);
    // The item key is the memo's file name, which is compared with the file names in the store
    // before and after the delete.
    const QString third = modCommon::ItemKey(f.Memos()->topLevelItem(2));
    f.ClickRow(2);
    // The delete is triggered on the key's release, so the fixture sends a release and not a
    // press.
    f.KeyRelease(Qt::Key_Delete);
    QCOMPARE(f.Subjects(), (QStringList{"M1", "M2", "M4", "M5"}));
    QVERIFY(!f.FilesIn("KvNtO-[Read Memos]").contains(third));
    QCOMPARE(f.FilesIn("KvNtO-[Trash]"), QStringList{third});
    // The memo that followed is selected and previewed.
    QCOMPARE(f.Memos()->selectedItems().size(), 1);
    QCOMPARE(f.Memos()->selectedItems().first()->text(2), QStringLiteral("M4"));
    QCOMPARE(f.Preview(), QStringLiteral("line one\nline 4"));
    // The keypad's Delete deletes too; deleting the last row selects the new last one.
    f.ClickRow(3);
    // Row 3 is M5, the last one; once it is gone the selection moves to the new last row, M4.
    f.KeyRelease(Qt::Key_Delete, Qt::KeypadModifier);
    QCOMPARE(f.Subjects(), (QStringList{"M1", "M2", "M4"}));
    QCOMPARE(f.Memos()->selectedItems().first()->text(2), QStringLiteral("M4"));
    // The trash received both, with their contents.
    f.ChooseFolder(kTrashFolder);
    QCOMPARE(f.Subjects(), (QStringList{"M3", "M5"}));
    f.ClickRow(1);
    QCOMPARE(f.Preview(), QStringLiteral("line one\nline 5"));
}

void tst_mainwindow::deleteKey_ignoredWhereItMustNot() {
    MainWindowFixture f;
    f.WriteMemo(kNewMemosFolder, Dated(QStringLiteral("new"), Day(1)));
    FiveReadMemos(f);
    f.SetUp();
    f.ClickRow(0);
    // A Delete in "[New Memos]" must leave its one file there.
    f.KeyRelease(Qt::Key_Delete);
    QCOMPARE(f.FilesIn("KvNtO-[New Memos]").size(), 1);
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(0);
    // Delete with Shift, and the auto-repeats of a held Delete (the third argument), must each
    // move nothing, so all five memos stay and the trash stays empty.
    f.KeyRelease(Qt::Key_Delete, Qt::ShiftModifier);
    // A held key's repeats do nothing either.
    f.KeyRelease(Qt::Key_Delete, Qt::NoModifier, true);
    QCOMPARE(f.Subjects().size(), 5);
    QCOMPARE(f.FilesIn("KvNtO-[Trash]"), QStringList());
}

void tst_mainwindow::deleteButton_severalRowsNoneSkipped() {
    MainWindowFixture f;
    FiveReadMemos(f);
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(1);
    f.ClickRow(2, Qt::ControlModifier);
    // Rows 1, 2 and 4 are M2, M3 and M5, so M1 and M4 remain; after a delete of several rows
    // nothing is selected and every memo button is disabled.
    f.ClickRow(4, Qt::ControlModifier);
    f.Click("cmdDeleteMemo");
    QCOMPARE(f.Subjects(), (QStringList{"M1", "M4"}));
    QCOMPARE(f.Memos()->selectedItems().size(), 0);
    QCOMPARE(f.FilesIn("KvNtO-[Trash]").size(), 3);
    QCOMPARE(EnabledMemoButtons(f), QString());
}

void tst_mainwindow::deleteInTrash_destroysForGood() {
    MainWindowFixture f;
    f.WriteMemo(kTrashFolder, Dated(QStringLiteral("old"), Day(1)));
    f.SetUp();
    f.ChooseFolder(kTrashFolder);
    f.ClickRow(0);
    // Deleting inside the trash removes the file instead of moving it, so the trash folder ends up
    // empty on disk.
    f.Click("cmdDeleteMemo");
    QCOMPARE(f.Subjects(), QStringList());
    QCOMPARE(f.FilesIn("KvNtO-[Trash]"), QStringList());
}

void tst_mainwindow::options_okAppliesCancelDoesNot() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    auto* refreshTimer = window.findChild<QTimer*>(QStringLiteral("RefreshUsersTimer"));
    QVERIFY(refreshTimer->isActive());
    const int folderFont = f.Folders()->font().pointSize();
    // Builds one dialog answer per button: it steps the folder font list down one entry and
    // switches the user refresh off, then presses the given button, so Cancel and OK see the same
    // changes.
    const auto changeAndPress = [](const QString& sButton) {
        return [sButton](QDialog* d) {
            QTest::keyClick(d->findChild<QComboBox*>(QStringLiteral("cmbFolderFont")), Qt::Key_Down);
            QTest::mouseClick(d->findChild<QRadioButton*>(QStringLiteral("optRefreshUsersOFF")), Qt::LeftButton);
            Press(d, sButton);
        };
    };
    {
        ModalScript script({changeAndPress(QStringLiteral("cmdCancel"))});
        f.Click("cmdOptions");
        QCOMPARE(script.Done(), 1);
    }
    QCOMPARE(f.Folders()->font().pointSize(), folderFont);
    // After Cancel, the folder font and the running refresh timer are both as before.
    QVERIFY(refreshTimer->isActive());
    {
        ModalScript script({changeAndPress(QStringLiteral("cmdOK"))});
        f.Click("cmdOptions");
        QCOMPARE(script.Done(), 1);
    }
    // OK applies the font chosen into giFolderFont and the folder list, and stops the timer that
    // refreshes the users.
    QCOMPARE(f.Folders()->font().pointSize(), giFolderFont);
    QVERIFY(giFolderFont != folderFont);
    QVERIFY(!refreshTimer->isActive());
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
