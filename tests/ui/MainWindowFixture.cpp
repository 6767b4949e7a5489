#include "MainWindowFixture.h"

#include "model/RecipientsList.h"
#include "model/clsMemo.h"
#include "startup/Settings.h"
#include "store/clsData.h"
#include "ui/dialogs/modListView.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

MainWindowFixture::MainWindowFixture() {
    modCommon::ResetListViewState();
    giFolderFont = 10;
    giMemoListFont = 8;
    giMainMemoFont = 8;
    gbMailNotification = true;
    gbRefreshUsers = true;
    glNewMemoInterval = 10;
    glTrashInterval = 7;
    glRefreshUsersInterval = 60;
    gobjUser = Model.MakeAccount(gsUserID, QStringLiteral("Clerk One"));
    Model.MakeAccount(QStringLiteral("bob2"), QStringLiteral("Bob Two"));
    Model.MakeAccount(QStringLiteral("ann3"), QStringLiteral("Ann Three"));
}

MainWindowFixture::~MainWindowFixture() {
    Window.reset();
    modCommon::ResetListViewState();
}

MainWindowFixture::Memo Dated(const QString& sSubject, const QDateTime& dtDate, const QString& sContent) {
    MainWindowFixture::Memo memo;
    memo.Subject = sSubject;
    memo.Date = dtDate;
    memo.Content = sContent;
    return memo;
}

QDateTime Day(int iDay, int iHour) {
    return QDateTime(QDate(1999, 12, iDay), QTime(iHour, 0, 0));
}

QString MainWindowFixture::WriteMemo(const QString& sFolderName, const Memo& memo, qint32 lOrderNo) {
    QString recipients;
    for (const QString& userID : memo.To)
        recipients += modCommon::CreateUserStringFromUserID(userID);
    clsMemo written;
    written.SetFrom(memo.From);
    written.SetToUsers(recipients);
    written.SetSubject(memo.Subject);
    written.SetContent(memo.Content);
    written.SetCritical(memo.Critical);
    written.SetDraft(memo.Draft);
    written.SetReadReceipt(memo.ReadReceipt);
    Model.Store.PinClock(memo.Date);
    if (lOrderNo == 0) {
        written.SaveMemo(gsUserID, sFolderName);
        return written.FileName();
    }
    // Own folders receive memos by a move, as they do in the program.
    written.SaveMemo(gsUserID, kReadMemosFolder);
    return clsData().DeleteFile(gsUserID, kReadMemosFolder, written.FileName(), 0, sFolderName, lOrderNo);
}

void MainWindowFixture::MakeOwnFolder(const QString& sName, qint32 lOrderNo) {
    clsData().SaveFolder(sName, gsUserID, lOrderNo);
}

frmMain& MainWindowFixture::SetUp() {
    Window = std::make_unique<frmMain>();
    Window->SetUpForm();
    Window->show();
    Window->resize(1100, 760);
    Window->activateWindow();
    if (!QTest::qWaitForWindowExposed(Window.get()))
        qWarning("the main window was not shown");
    return *Window;
}

frmMain& MainWindowFixture::Restart() {
    Window.reset();
    gobjFolders = nullptr;
    gobjFolder = nullptr;
    gobjMemos = nullptr;
    gsCurrentFolder.clear();
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(gsUserID);
    modCommon::ResetListViewState();
    return SetUp();
}

QTreeWidget* MainWindowFixture::Memos() const {
    return Window->findChild<QTreeWidget*>(QStringLiteral("lvMemos"));
}

QListWidget* MainWindowFixture::Folders() const {
    return Window->findChild<QListWidget*>(QStringLiteral("lstFolders"));
}

QPushButton* MainWindowFixture::Button(const QString& sName) const {
    return Window->findChild<QPushButton*>(sName);
}

QStringList MainWindowFixture::FolderEntries() const {
    QStringList entries;
    for (int i = 0; i < Folders()->count(); ++i)
        entries << Folders()->item(i)->text();
    return entries;
}

QStringList MainWindowFixture::Subjects() const {
    QStringList subjects;
    for (int i = 0; i < Memos()->topLevelItemCount(); ++i)
        subjects << Memos()->topLevelItem(i)->text(2);
    return subjects;
}

QString MainWindowFixture::Preview() const {
    return Window->findChild<QTextEdit*>(QStringLiteral("txtSelectedMemoContent"))->toPlainText();
}

QStringList MainWindowFixture::FilesIn(const QString& sFolderDirectory) const {
    QStringList files = Model.Store.List(QStringLiteral("KvNtO-") + gsUserID + '/' + sFolderDirectory);
    files.replaceInStrings(QStringLiteral(".KVN"), QString());
    return files;
}

void MainWindowFixture::ChooseFolder(const QString& sName) {
    const QList<QListWidgetItem*> found = Folders()->findItems(sName, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(sName));
    QTest::mouseClick(Folders()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Folders()->visualItemRect(found.first()).center());
}

void MainWindowFixture::ClickRow(int iRow, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* row = Memos()->topLevelItem(iRow);
    QVERIFY(row);
    QTest::mouseClick(Memos()->viewport(), Qt::LeftButton, modifiers, Memos()->visualItemRect(row).center());
}

void MainWindowFixture::ClickHeader(int iColumn) {
    QHeaderView* header = Memos()->header();
    const QPoint point(header->sectionViewportPosition(iColumn) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void MainWindowFixture::Click(const QString& sButton) {
    QPushButton* button = Button(sButton);
    QVERIFY2(button, qPrintable(sButton));
    QTest::mouseClick(button, Qt::LeftButton);
}

void MainWindowFixture::KeyRelease(Qt::Key key, Qt::KeyboardModifiers modifiers, bool bAutoRepeat) {
    QWidget* target = Window->focusWidget() ? Window->focusWidget() : Memos();
    QTest::simulateEvent(target, true, key, modifiers, QString(), bAutoRepeat);
    QTest::simulateEvent(target, false, key, modifiers, QString(), bAutoRepeat);
}

ModalScript::ModalScript(std::vector<std::function<void(QDialog*)>> steps) : mSteps(std::move(steps)) {
    mPoll.setInterval(10);
    QObject::connect(&mPoll, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (miDone >= static_cast<int>(mSteps.size()) || !dialog || !dialog->isVisible() ||
            (!mLast.isNull() && mLast.data() == dialog))
            return;
        mLast = dialog;
        mSteps[static_cast<size_t>(miDone++)](dialog);
    });
    mPoll.start();
    mWatchdog.setInterval(5000);
    QObject::connect(&mWatchdog, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
    mWatchdog.start();
}

ModalScript::~ModalScript() = default;

void TypeAndConfirm(QDialog* dialog, const QString& sText) {
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtFieldValue"));
    QVERIFY(box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, sText);
    Press(dialog, QStringLiteral("cmdOK"));
}

void Press(QDialog* dialog, const QString& sButton) {
    auto* button = dialog->findChild<QPushButton*>(sButton);
    QVERIFY2(button, qPrintable(sButton));
    QTest::mouseClick(button, Qt::LeftButton);
}
