#pragma once

#include "support/ModelFixture.h"
#include "ui/main/frmMain.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QListWidget;
class QPushButton;
class QTreeWidget;

// A store with three accounts (the current user "clerk1" and two others), memos written by the
// program's own writer, the fake screen installed, and the main window set up on top of it.
class MainWindowFixture {
public:
    ModelFixture Model;
    std::unique_ptr<frmMain> Window;

    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    struct Memo {
        QString Subject = QStringLiteral("Subject");
        QString Content = QStringLiteral("text");
        QString From = QStringLiteral("bob2");
        QStringList To = {QStringLiteral("clerk1")};
        QDateTime Date = QDateTime(QDate(1999, 9, 23), QTime(14, 3, 5));
        bool Critical = false;
        bool Draft = false;
        bool ReadReceipt = false;
    };
    // Writes the memo into the current user's folder (an own folder is named with its order number);
    // returns its file name.
    QString WriteMemo(const QString& sFolderName, const Memo& memo, qint32 lOrderNo = 0);
    // An own folder's directory, made as the program makes it.
    void MakeOwnFolder(const QString& sName, qint32 lOrderNo);

    // Creates the window, sets it up and shows it at a size well above the minimums.
    frmMain& SetUp();
    // The program ends and starts again on the same store: a new window, the accounts read anew.
    frmMain& Restart();

    QTreeWidget* Memos() const;
    QListWidget* Folders() const;
    QPushButton* Button(const QString& sName) const;
    QStringList FolderEntries() const;
    // Column 3 of every row, top down.
    QStringList Subjects() const;
    QString Preview() const;
    // The memo file names in one of the current user's folder directories.
    QStringList FilesIn(const QString& sFolderDirectory) const;

    // Real input: clicks on a folder entry, a memo row, a header, a button; keys.
    void ChooseFolder(const QString& sName);
    void ClickRow(int iRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void ClickHeader(int iColumn);
    void Click(const QString& sButton);
    void KeyRelease(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool bAutoRepeat = false);
};

// Acts on the modal windows that open one after the other, each with its own step; a watchdog closes
// whatever is left open, so a failed check cannot hang the test.
class ModalScript {
public:
    explicit ModalScript(std::vector<std::function<void(QDialog*)>> steps);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    // How many steps have run.
    int Done() const { return miDone; }

private:
    std::vector<std::function<void(QDialog*)>> mSteps;
    int miDone = 0;
    QPointer<QDialog> mLast;
    QTimer mPoll;
    QTimer mWatchdog;
};

// Types into the input box and presses OK; or presses a button of a dialog by its name.
void TypeAndConfirm(QDialog* dialog, const QString& sText);
void Press(QDialog* dialog, const QString& sButton);

// A memo from "bob2" to the current user with the given subject and date.
MainWindowFixture::Memo Dated(const QString& sSubject, const QDateTime& dtDate,
                              const QString& sContent = QStringLiteral("text"));
// A time on a day of December 1999.
QDateTime Day(int iDay, int iHour = 9);
