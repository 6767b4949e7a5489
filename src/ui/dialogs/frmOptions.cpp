/*
 * Builds and runs the options dialog. The constructor creates the frames, number drop-downs,
 * YES/NO switch pairs and buttons, lays them out in two columns above a row of buttons, and
 * connects the signals. SetUpForm must run before the dialog is shown: it fills each drop-down
 * with its choices and selects the current global settings. cmdOK_Click reads every control back
 * into the same globals and writes each one as a registry entry. The storage button is separate:
 * it changes the registry entry for the memo storage directory and then ends the program.
 */
#include "ui/dialogs/frmOptions.h"

#include "model/clsRaiseMemoEvents.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "startup/clsUserInterface.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

using modWindows::Button;
using modWindows::TwipsToPixels;

namespace {

// A group box with an object name. SwitchFrame passes an empty caption, so a frame can also serve
// only to group its contents.
QGroupBox* Frame(QWidget* parent, const QString& sName, const QString& sCaption) {
    auto* frame = new QGroupBox(sCaption, parent);
    frame->setObjectName(sName);
    return frame;
}

// Gets the label from modWindows::DataLabel, then sets its text.
QLabel* Label(QWidget* parent, const QString& sName, const QString& sText) {
    QLabel* label = modWindows::DataLabel(parent, sName);
    label->setText(sText);
    return label;
}

// Option buttons that share a parent are exclusive in Qt, which is why SwitchFrame gives each pair
// its own frame.
QRadioButton* Option(QWidget* parent, const QString& sName, const QString& sCaption) {
    auto* option = new QRadioButton(sCaption, parent);
    option->setObjectName(sName);
    return option;
}

// A drop-down list of whole numbers, from which a value is picked, never typed.
QComboBox* NumberBox(QWidget* parent, const QString& sName) {
    auto* box = new QComboBox(parent);
    box->setObjectName(sName);
    box->setEditable(false);
    // 900 twips, converted to pixels, so every number box has the same minimum width whatever its
    // values.
    box->setMinimumWidth(TwipsToPixels(900));
    return box;
}

// Sizes from 8 to 16 inclusive in steps of lStep. A step of 2 gives 8, 10, 12, 14 and 16; a step
// of 1 gives all nine sizes from 8 to 16. Callers pass only 1 or 2.
std::vector<qint32> FontSizes(qint32 lStep) {
    std::vector<qint32> sizes;
    for (qint32 size = 8; size <= 16; size += lStep)
        sizes.push_back(size);
    return sizes;
}

void Fill(QComboBox* box, const std::vector<qint32>& vntValues, qint32 lCurrent) {
    // Clearing first means a repeated SetUpForm replaces the items instead of adding them a second
    // time.
    box->clear();
    // Each item keeps its number as item data, so findData can locate it and Picked can read it
    // back without parsing the text.
    for (qint32 value : vntValues)
        box->addItem(QString::number(value), value);
    // If lCurrent is not among the values, findData returns -1 and the box shows no selection. For
    // example, a current font size of 11 among the sizes 8, 10, 12, 14 and 16 leaves the box
    // blank.
    box->setCurrentIndex(box->findData(lCurrent));
}

// The value picked; the current one when none is (a current value outside the choices).
qint32 Picked(const QComboBox* box, qint32 lCurrent) {
    // An index of -1 means nothing is selected, so the value outside the list is kept. In the
    // example of size 11, pressing OK writes 11 back instead of some listed size.
    return box->currentIndex() < 0 ? lCurrent : box->currentData().toInt();
}

// Stores the number as decimal text under sKey. It also returns the number, so the caller can
// assign its global in the same statement.
qint32 SaveNumber(const char* sKey, const QComboBox* box, qint32 lCurrent) {
    const qint32 value = Picked(box, lCurrent);
    modCommon::SetRegistryEntry(QLatin1String(sKey), QString::number(value));
    return value;
}

// Only the ON button is read, because the two buttons of a pair exclude each other. If neither is
// checked, the setting is stored as "NO".
bool SaveSwitch(const char* sKey, const QRadioButton* optON) {
    const bool on = optON->isChecked();
    modCommon::SetRegistryEntry(QLatin1String(sKey), on ? QStringLiteral("YES") : QStringLiteral("NO"));
    return on;
}

// The two option buttons of a switch side by side in their own frame, so each switch has its own
// pair.
QGroupBox* SwitchFrame(QWidget* parent, const QString& sName, QRadioButton*& optON, QRadioButton*& optOFF,
                       const QString& sOnName, const QString& sOffName) {
    QGroupBox* frame = Frame(parent, sName, QString());
    // A flat frame with no caption draws no box; it only keeps the pair together.
    frame->setFlat(true);
    optON = Option(frame, sOnName, QStringLiteral("YES"));
    optOFF = Option(frame, sOffName, QStringLiteral("NO"));
    // Passing the frame to the layout installs the layout on the frame. The stretch keeps both
    // buttons at the left edge.
    auto* row = new QHBoxLayout(frame);
    row->addWidget(optON);
    row->addWidget(optOFF);
    row->addStretch();
    return frame;
}

// A label, the box and a unit label in one row.
QHBoxLayout* BoxRow(QLabel* before, QComboBox* box, QLabel* after) {
    // The row has no parent; it belongs to whichever layout the caller adds it to. The stretch
    // keeps the three items together at the left.
    auto* row = new QHBoxLayout;
    row->addWidget(before);
    row->addWidget(box);
    row->addWidget(after);
    row->addStretch();
    return row;
}

} // namespace

// Members are built in the order they are declared in the header, so each frame exists before the
// boxes that take it as their parent. SwitchFrame fills in the two option button pointers of each
// switch through its reference arguments.
frmOptions::frmOptions(QWidget* parent)
    : clsKeyPreviewDialog(parent),
      frmMainScreen(Frame(this, QStringLiteral("frmMainScreen"), tr("Main Screen Font Sizes "))),
      cmbFolderFont(NumberBox(frmMainScreen, QStringLiteral("cmbFolderFont"))),
      cmbMemoListFont(NumberBox(frmMainScreen, QStringLiteral("cmbMemoListFont"))),
      cmbContentFont(NumberBox(frmMainScreen, QStringLiteral("cmbContentFont"))),
      frmMessageScreen(Frame(this, QStringLiteral("frmMessageScreen"), tr("Message Screen Font Sizes "))),
      cmbToFont(NumberBox(frmMessageScreen, QStringLiteral("cmbToFont"))),
      cmbSubjectFont(NumberBox(frmMessageScreen, QStringLiteral("cmbSubjectFont"))),
      cmbMsgContentFont(NumberBox(frmMessageScreen, QStringLiteral("cmbMsgContentFont"))),
      frmNewMemos(Frame(this, QStringLiteral("frmNewMemos"), tr("New Memos "))),
      frmOnOff(SwitchFrame(frmNewMemos, QStringLiteral("frmOnOff"), optMailNotificationON, optMailNotificationOFF,
                           QStringLiteral("optMailNotificationON"), QStringLiteral("optMailNotificationOFF"))),
      cmbNewMemosInterval(NumberBox(frmNewMemos, QStringLiteral("cmbNewMemosInterval"))),
      cmbAnnounceWith(new QComboBox(frmNewMemos)),
      cmdCheckForNewMemos(Button(frmNewMemos, QStringLiteral("cmdCheckForNewMemos"), tr("Check for &New Memos"))),
      frmTrash(Frame(this, QStringLiteral("frmTrash"), tr("Trash Folder "))),
      cmbTrashDays(NumberBox(frmTrash, QStringLiteral("cmbTrashDays"))),
      frmRefreshUsers(Frame(this, QStringLiteral("frmRefreshUsers"), tr("Refreshing Information on Other Users "))),
      frmRefreshUsersOnOff(SwitchFrame(frmRefreshUsers, QStringLiteral("frmRefreshUsersOnOff"), optRefreshUsersON,
                                       optRefreshUsersOFF, QStringLiteral("optRefreshUsersON"),
                                       QStringLiteral("optRefreshUsersOFF"))),
      cmbRefreshMinutes(NumberBox(frmRefreshUsers, QStringLiteral("cmbRefreshMinutes"))),
      lblUsers1(Label(frmRefreshUsers, QStringLiteral("lblUsers1"), tr("Refresh information"))),
      lblUsers2(Label(frmRefreshUsers, QStringLiteral("lblUsers2"), tr("on other users every"))),
      lblusers3(Label(frmRefreshUsers, QStringLiteral("lblusers3"), tr("minutes"))),
      cmdMemoStorage(Button(this, QStringLiteral("cmdMemoStorage"), tr("Change Memo &Storage Directory/Folder"))),
      cmdOK(Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCancel(Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      cmdHelp(Button(this, QStringLiteral("cmdHelp"), tr("&Help"))) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Options")));
    SetHelpPage(QStringLiteral("HelpOpts.HTM"));
    modWindows::MakeFixedDialog(this);

    // Three rows, each with a label in column 0 and its box in column 1; the message screen grid
    // below uses the same pattern.
    auto* fonts = new QGridLayout(frmMainScreen);
    fonts->addWidget(Label(frmMainScreen, QStringLiteral("lblFolderFont"), tr("Font size for list of folders")), 0, 0);
    fonts->addWidget(cmbFolderFont, 0, 1);
    fonts->addWidget(Label(frmMainScreen, QStringLiteral("lblMemoListFont"), tr("Font size for list of memos")), 1, 0);
    fonts->addWidget(cmbMemoListFont, 1, 1);
    fonts->addWidget(Label(frmMainScreen, QStringLiteral("lblContentFont"), tr("Font size for memo content")), 2, 0);
    fonts->addWidget(cmbContentFont, 2, 1);

    auto* messageFonts = new QGridLayout(frmMessageScreen);
    messageFonts->addWidget(Label(frmMessageScreen, QStringLiteral("lblToFont"), tr("Font size for list of users")), 0,
                            0);
    messageFonts->addWidget(cmbToFont, 0, 1);
    messageFonts->addWidget(Label(frmMessageScreen, QStringLiteral("lblSubjectFont"), tr("Font size for memo subject")),
                            1, 0);
    messageFonts->addWidget(cmbSubjectFont, 1, 1);
    messageFonts->addWidget(
        Label(frmMessageScreen, QStringLiteral("lblMsgContentFont"), tr("Font size for memo content")), 2, 0);
    messageFonts->addWidget(cmbMsgContentFont, 2, 1);

    auto* newMemos = new QVBoxLayout(frmNewMemos);
    newMemos->addWidget(Label(frmNewMemos, QStringLiteral("lblNotify"), tr("Notify user if new memos arrive")));
    newMemos->addWidget(frmOnOff);
    // cmbAnnounceWith is built directly rather than through NumberBox, because it lists words, not
    // numbers.
    cmbAnnounceWith->setObjectName(QStringLiteral("cmbAnnounceWith"));
    // In the order of the choices' values.
    cmbAnnounceWith->addItems({tr("Message box"), tr("Desktop notification"), tr("Both")});
    auto* announce = new QHBoxLayout;
    QLabel* lblAnnounceWith = Label(frmNewMemos, QStringLiteral("lblAnnounceWith"), tr("&Announce new memos with"));
    // The buddy makes the &A shortcut of the label move the focus to the combo box.
    lblAnnounceWith->setBuddy(cmbAnnounceWith);
    announce->addWidget(lblAnnounceWith);
    announce->addWidget(cmbAnnounceWith);
    announce->addStretch();
    newMemos->addLayout(announce);
    newMemos->addWidget(Label(frmNewMemos, QStringLiteral("lblCheck"), tr("Check for new memos")));
    newMemos->addLayout(BoxRow(Label(frmNewMemos, QStringLiteral("lblEvery"), tr("every")), cmbNewMemosInterval,
                               Label(frmNewMemos, QStringLiteral("lblMinutes"), tr("minutes"))));
    newMemos->addWidget(cmdCheckForNewMemos);

    auto* trash = new QVBoxLayout(frmTrash);
    trash->addWidget(
        Label(frmTrash, QStringLiteral("lblTrash1"), tr("Each time the application opens, delete memos from")));
    trash->addLayout(
        BoxRow(Label(frmTrash, QStringLiteral("lblTrash2"), tr("the 'Trash' folder  that are older than ")),
               cmbTrashDays, Label(frmTrash, QStringLiteral("lblTrash3"), tr("days"))));
    // The memo's own date alone would empty the trash of an old memo the day it was deleted.
    QLabel* lblTrashRule =
        Label(frmTrash, QStringLiteral("lblTrashRule"),
              tr("A memo goes once both its date and the day it went into the trash are older: it stays in the "
                 "trash at least that many days."));
    // Wrapping keeps the long rule text inside the width of the trash frame instead of widening
    // it.
    lblTrashRule->setWordWrap(true);
    trash->addWidget(lblTrashRule);

    auto* refresh = new QVBoxLayout(frmRefreshUsers);
    refresh->addWidget(Label(frmRefreshUsers, QStringLiteral("lblRefreshUsers"),
                             tr("Refresh information on other users at a regular interval")));
    refresh->addWidget(frmRefreshUsersOnOff);
    refresh->addWidget(lblUsers1);
    refresh->addLayout(BoxRow(lblUsers2, cmbRefreshMinutes, lblusers3));

    // The boxes stand beside their labels but are named in words of their own.
    const std::pair<QWidget*, QString> names[] = {
        {cmbFolderFont, tr("Font size for list of folders")},
        {cmbMemoListFont, tr("Font size for list of memos")},
        {cmbContentFont, tr("Font size for memo content in the main window")},
        {cmbToFont, tr("Font size for list of users in memo windows")},
        {cmbSubjectFont, tr("Font size for memo subject in memo windows")},
        {cmbMsgContentFont, tr("Font size for memo content in memo windows")},
        {cmbNewMemosInterval, tr("Check for new memos every so many minutes")},
        {cmbTrashDays, tr("Delete memos from the Trash folder older than so many days")},
        {cmbRefreshMinutes, tr("Refresh information on other users every so many minutes")}};
    // Every number box gets a longer description than the text of its label, for example saying
    // which window a font applies to.
    for (const auto& [box, name] : names)
        modWindows::Describe(box, name);
    // Both buttons of a switch share one description, because their captions say only YES or NO.
    for (QRadioButton* option : {optMailNotificationON, optMailNotificationOFF})
        option->setAccessibleDescription(tr("Notify user if new memos arrive"));
    for (QRadioButton* option : {optRefreshUsersON, optRefreshUsersOFF})
        option->setAccessibleDescription(tr("Refresh information on other users at a regular interval"));

    // The left column holds the font frames and the storage button; its stretch keeps them at the
    // top. The right column holds the new memos, trash and refresh frames.
    auto* left = new QVBoxLayout;
    left->addWidget(frmMainScreen);
    left->addWidget(frmMessageScreen);
    left->addWidget(cmdMemoStorage);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(frmNewMemos);
    right->addWidget(frmTrash);
    right->addWidget(frmRefreshUsers);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // OK, Cancel and Help get the same minimum width of 1200 twips and sit at the right, after the
    // stretch.
    for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp}) {
        button->setMinimumWidth(TwipsToPixels(1200));
        buttons->addWidget(button);
    }
    QVBoxLayout* layout = modWindows::WindowLayout(this, 120);
    // 120 twips of space between the columns and the row of buttons.
    layout->setSpacing(TwipsToPixels(120));
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Tab follows the rows as they stand: the announcing before the interval below it.
    setTabOrder(cmbAnnounceWith, cmbNewMemosInterval);

    // toggled fires on both checking and unchecking, so its argument is the state of the ON
    // button. The minutes controls are therefore enabled only while refreshing is switched on.
    connect(optRefreshUsersON, &QRadioButton::toggled, this, &frmOptions::EnableRefreshMinutes);
    connect(cmdCheckForNewMemos, &QPushButton::clicked, this, &frmOptions::cmdCheckForNewMemos_Click);
    connect(cmdMemoStorage, &QPushButton::clicked, this, &frmOptions::cmdMemoStorage_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmOptions::cmdHelp_Click);
}

void frmOptions::SetUpForm() {
    // The dialog starts as cancelled each time it is set up.
    mbCancelPressed = true;
    // The folder list uses steps of 2; the memo list font below is the only box offered every size
    // from 8 to 16.
    Fill(cmbFolderFont, FontSizes(2), giFolderFont);
    Fill(cmbMemoListFont, FontSizes(1), giMemoListFont);
    Fill(cmbContentFont, FontSizes(2), giMainMemoFont);
    Fill(cmbToFont, FontSizes(2), giUserFont);
    Fill(cmbSubjectFont, FontSizes(2), giSubjectFont);
    Fill(cmbMsgContentFont, FontSizes(2), giMessageMemoFont);
    // The interval choices come from the global lists, so the dialog offers whatever those lists
    // hold.
    Fill(cmbNewMemosInterval, gvntNewMemoIntervals, glNewMemoInterval);
    Fill(cmbTrashDays, gvntTrashIntervals, glTrashInterval);
    Fill(cmbRefreshMinutes, gvntRefreshUsersIntervals, glRefreshUsersInterval);
    (gbMailNotification ? optMailNotificationON : optMailNotificationOFF)->setChecked(true);
    // The index is the enum value itself, which relies on the order in which the choices were
    // added in the constructor.
    cmbAnnounceWith->setCurrentIndex(static_cast<int>(geAnnounceNewMemos));
    (gbRefreshUsers ? optRefreshUsersON : optRefreshUsersOFF)->setChecked(true);
    // This call is needed as well as the signal, because setChecked emits toggled only on a
    // change. On the first setup with refreshing off, the ON button was never checked, so no
    // signal would disable the minutes controls.
    EnableRefreshMinutes(gbRefreshUsers);
    ReadyToShow();
}

void frmOptions::EnableRefreshMinutes(bool bEnabled) {
    // The minutes box is enabled or disabled together with its three surrounding labels.
    for (QWidget* control : std::initializer_list<QWidget*>{cmbRefreshMinutes, lblUsers1, lblUsers2, lblusers3})
        control->setEnabled(bEnabled);
}

void frmOptions::cmdOK_Click() {
    // Font sizes are narrowed to qint16 to match their globals. They always come from the list of
    // 8 to 16 or from the earlier value, so nothing is lost.
    giFolderFont = static_cast<qint16>(SaveNumber("Folder Font", cmbFolderFont, giFolderFont));
    giMemoListFont = static_cast<qint16>(SaveNumber("Memo List Font", cmbMemoListFont, giMemoListFont));
    giMainMemoFont = static_cast<qint16>(SaveNumber("Main Memo Font", cmbContentFont, giMainMemoFont));
    giUserFont = static_cast<qint16>(SaveNumber("User Font", cmbToFont, giUserFont));
    giSubjectFont = static_cast<qint16>(SaveNumber("Subject Font", cmbSubjectFont, giSubjectFont));
    giMessageMemoFont = static_cast<qint16>(SaveNumber("Message Memo Font", cmbMsgContentFont, giMessageMemoFont));
    gbMailNotification = SaveSwitch("Mail Notification", optMailNotificationON);
    glNewMemoInterval = SaveNumber("New Memo Interval", cmbNewMemosInterval, glNewMemoInterval);
    glTrashInterval = SaveNumber("Trash Interval", cmbTrashDays, glTrashInterval);
    gbRefreshUsers = SaveSwitch("Refresh Users", optRefreshUsersON);
    glRefreshUsersInterval = SaveNumber("Refresh Users Interval", cmbRefreshMinutes, glRefreshUsersInterval);
    // The selected row is taken as the enum value, by the same order as SetUpForm uses. The
    // setting is then stored as the text that modCommon::AnnounceWithText gives for it.
    geAnnounceNewMemos = static_cast<modCommon::AnnounceWith>(cmbAnnounceWith->currentIndex());
    modCommon::SetRegistryEntry(QStringLiteral("Announce New Memos"), modCommon::AnnounceWithText(geAnnounceNewMemos));
    // Confirm is called only after every setting has been saved.
    Confirm();
}

void frmOptions::cmdCheckForNewMemos_Click() {
    // Without an event hub set by the opener, the button does nothing.
    if (mEventsObj)
        mEventsObj->RaiseCheckForNewMail();
}

void frmOptions::cmdMemoStorage_Click() {
    // The entry before the change; it is both where the chooser starts and the key that
    // UpdateRegEntryForMemoStorageDir replaces.
    const QString oldEntry = gobjApp->GetRegEntryForMemoStorageDir();
    // The chooser also makes its choice the memo storage directory, but this run keeps using the
    // store it started with: timers may still tick while the closing message is shown.
    const QString runDirectory = gobjApp->MemoStorageDirectory();
    const QString newEntry =
        gobjApp->GetDirectoryFromUser(tr("Choose the new memo storage directory/folder that you would like to change "
                                         "to - Kelvanote will then close down so that when you open Kelvanote again, "
                                         "you will be using the new memo storage directory/folder:"),
                                      oldEntry);
    // An empty answer means nothing was chosen. Nothing is changed and the program goes on
    // running.
    if (newEntry.isEmpty())
        return;
    // This undoes the chooser's switch of directory for the current run, as described in the
    // comment above.
    gobjApp->SetMemoStorageDirectory(runDirectory);
    gobjApp->UpdateRegEntryForMemoStorageDir(oldEntry, newEntry);
    modCommon::ShowInfoMessage(tr("You need to restart Kelvanote for the new memo storage directory/folder to come "
                                  "into effect - Press OK to exit Kelvanote"));
    // The program is ended only after the user has closed the message.
    modStartUp::EndProgram();
}
