/*
 * Lets the user pick the memo storage directory with three linked controls: a list of places, a
 * tree of the directories under the chosen place read through a QFileSystemModel, and a text box
 * holding the path. SetUpForm clears the result, roots the tree at the first place and then opens
 * it at the proposal; choosing in the tree copies the path into the box, and choosing a place
 * re-roots the tree. msLastDrive remembers the place shown so a refused change can be undone, and
 * mScrollTarget keeps the proposal in sight while the model loads rows. OK cleans the typed path
 * and checks it before filling msDirectorySelected.
 */
#include "ui/startup/frmSelectDirectory.h"

#include "startup/clsUserInterface.h"
#include "store/StoreChecks.h"
#include "store/StoreFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include <cerrno>
#include <vector>

using modWindows::TwipsToPixels;

namespace {
// Type names must match exactly, letter case included; any type not in the list, including other
// FUSE types, is not taken as a network place.
bool IsNetworkFileSystem(const QByteArray& type) {
    static const QList<QByteArray> types{"nfs", "nfs4", "cifs",  "smb3",  "smbfs",       "fuse.sshfs", "sshfs",
                                         "9p",  "afs",  "ncpfs", "davfs", "fuse.davfs2", "glusterfs",  "ceph"};
    return types.contains(type);
}

// A path as a user pastes or types it: without the blanks and line break around it, "~" standing
// for the home directory, and absolute, since the store is reached from every start whatever the
// working directory then is.
QString CleanedPath(const QString& sTyped) {
    QString path = sTyped.trimmed();
    // Only a bare "~" or a leading "~/" is expanded; "~name" stays as typed and, being relative,
    // is then taken from the working directory. Example: " ~/memos/../shared//x" with home
    // "/home/u" becomes "/home/u/shared/x"; blank input stays empty.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = QFileInfo(path).absoluteFilePath();
    // Remembered as every start will meet it: "a/../b" and "a//b" are "b" and "a/b".
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

// Why a directory that exists in the text box cannot be listed, in the user's words.
QString NotListableMessage(const QString& sDirectory) {
    std::vector<modStoreFiles::DirEntry> entries;
    // The error number from reading the directory picks the text; a read that reports no error
    // gets the does-not-exist text as well.
    const int error = modStoreFiles::ReadDirectory(sDirectory, entries);
    if (error == ENOENT || error == 0)
        return QObject::tr("The directory/folder entered does not exist - please enter another directory/folder");
    if (error == ENOTDIR)
        return QObject::tr("The path entered names a file, not a directory/folder - please enter another "
                           "directory/folder");
    return QObject::tr("The directory/folder entered cannot be opened (%1) - please enter another directory/folder")
        .arg(qt_error_string(error));
}
} // namespace

frmSelectDirectory::frmSelectDirectory(QWidget* parent)
    : clsKeyPreviewDialog(parent), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      txtSelectedDirectory(new QLineEdit(this)), drvDrive(new QComboBox(this)), dirDirectory(new QTreeView(this)),
      mobjDirectories(new QFileSystemModel(this)), cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      cmdHelp(modWindows::Button(this, QStringLiteral("cmdHelp"), tr("&Help"))) {
    setObjectName(QStringLiteral("frmSelectDirectory"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Select Memo Storage Directory/Folder")));
    SetHelpPage(QStringLiteral("HelpMSD.HTM"));
    modWindows::MakeFixedDialog(this);
    modWindows::SetBackground(this, QColor(0, 0, 128));

    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(TwipsToPixels(7800));
    modWindows::MakeWhiteBold(lblMessage);
    txtSelectedDirectory->setObjectName(QStringLiteral("txtSelectedDirectory"));
    drvDrive->setObjectName(QStringLiteral("drvDrive"));
    // "/" is tested first, so a home directory of "/" gets the whole-file-system label; every
    // other entry from Places is a network mount. Each item keeps the bare path as its data, which
    // the rest of the window reads.
    for (const QString& place : Places()) {
        const QString label = place == QLatin1String("/") ? tr("/  (the whole file system)")
                              : place == QDir::homePath() ? tr("%1  (your home directory)").arg(place)
                                                          : tr("%1  (network file system)").arg(place);
        drvDrive->addItem(label, place);
    }

    dirDirectory->setObjectName(QStringLiteral("dirDirectory"));
    modWindows::Describe(txtSelectedDirectory, tr("Memo storage directory"),
                         tr("The path of the directory chosen; type it or choose it in the tree"));
    modWindows::Describe(drvDrive, tr("Places"));
    modWindows::Describe(dirDirectory, tr("Directories"), tr("The directories below the place chosen"));
    mobjDirectories->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    mobjDirectories->setReadOnly(true);
    dirDirectory->setModel(mobjDirectories);
    for (int column = 1; column < mobjDirectories->columnCount(); ++column)
        dirDirectory->hideColumn(column);
    dirDirectory->setHeaderHidden(true);
    dirDirectory->setFixedSize(TwipsToPixels(5400), TwipsToPixels(3600));
    drvDrive->setFixedWidth(TwipsToPixels(5400));
    connect(dirDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmSelectDirectory::dirDirectory_Change);
    // activated fires only on the user's choice, not on setCurrentIndex, so the place changes made
    // in code do not run drvDrive_Change.
    connect(drvDrive, &QComboBox::activated, this, &frmSelectDirectory::drvDrive_Change);
    // The tree's rows arrive, and are sorted, while the window shows: rows above the proposal push it
    // down and out of sight, so it is brought back into view after each change, until the user chooses
    // another.
    const auto keepInView = [this] {
        // Scrolling stops once the current row differs from the target, so a row the user picked
        // is never pulled away; PointDirectoryAt clears the target when the tree is re-rooted.
        if (mScrollTarget.isValid() && mScrollTarget == dirDirectory->currentIndex())
            dirDirectory->scrollTo(mScrollTarget, QAbstractItemView::PositionAtCenter);
    };
    connect(mobjDirectories, &QFileSystemModel::rowsInserted, this, keepInView, Qt::QueuedConnection);
    connect(mobjDirectories, &QFileSystemModel::layoutChanged, this, keepInView, Qt::QueuedConnection);
    connect(mobjDirectories, &QFileSystemModel::directoryLoaded, this, keepInView, Qt::QueuedConnection);

    modWindows::MakeBold(cmdOK, 12);
    for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp}) {
        button->setFixedSize(TwipsToPixels(1800), TwipsToPixels(495));
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectDirectory::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectDirectory::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSelectDirectory::cmdHelp_Click);

    auto* lists = new QVBoxLayout;
    lists->addWidget(drvDrive);
    lists->addWidget(dirDirectory);
    auto* row = new QHBoxLayout;
    row->addLayout(lists);
    row->addSpacing(TwipsToPixels(240));
    row->addLayout(modWindows::ButtonColumn({cmdOK, cmdCancel, cmdHelp}));
    QVBoxLayout* layout = modWindows::WindowLayout(this, 240);
    layout->addWidget(lblMessage);
    layout->addWidget(txtSelectedDirectory);
    layout->addLayout(row);
}

// "/" comes first, so it is the place shown when the window opens. The home directory and each
// network root are added only when not already present, so no place appears twice.
QStringList frmSelectDirectory::Places() {
    QStringList places{QStringLiteral("/")};
    const QString home = QDir::homePath();
    if (!places.contains(home))
        places << home;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (IsNetworkFileSystem(volume.fileSystemType()) && !places.contains(volume.rootPath()))
            places << volume.rootPath();
    }
    return places;
}

void frmSelectDirectory::SetUpForm(const QString& sMessage, const QString& sDefaultDirectory) {
    lblMessage->setText(sMessage);
    msDirectorySelected.clear();
    msLastDrive = drvDrive->currentData().toString();
    PointDirectoryAt(msLastDrive);
    // The box is filled after OpenTreeAt, whose re-rooting and tree selection overwrite its text,
    // so it shows the proposal as given rather than the nearest existing directory above it.
    if (!sDefaultDirectory.isEmpty()) {
        OpenTreeAt(sDefaultDirectory);
        txtSelectedDirectory->setText(sDefaultDirectory);
    }
    txtSelectedDirectory->selectAll();
    txtSelectedDirectory->setFocus();
    ReadyToShow();
}

void frmSelectDirectory::PointDirectoryAt(const QString& sPlace) {
    mScrollTarget = QPersistentModelIndex();
    dirDirectory->setRootIndex(mobjDirectories->setRootPath(sPlace));
    // No row is current; the invalid index this reports to dirDirectory_Change leaves the box
    // alone, and the next line sets it to the place.
    dirDirectory->setCurrentIndex(QModelIndex());
    txtSelectedDirectory->setText(sPlace);
}

void frmSelectDirectory::OpenTreeAt(const QString& sDirectory) {
    QString directory = QDir::cleanPath(CleanedPath(sDirectory));
    // Climbs to the nearest existing directory, stopping at the root: "/home/u/memos/new" with
    // only "/home/u/memos" present opens "/home/u/memos".
    while (!QFileInfo(directory).isDir() && directory != QDir::rootPath())
        directory = QFileInfo(directory).absolutePath();
    // The place that holds it most closely: a network share before the whole file system.
    int placeIndex = -1;
    qsizetype placeLength = -1;
    for (int i = 0; i < drvDrive->count(); ++i) {
        const QString place = QDir::cleanPath(drvDrive->itemData(i).toString());
        const bool holds =
            place == QDir::rootPath() || directory == place || directory.startsWith(place + QLatin1Char('/'));
        // The longest holding place wins, and the added "/" keeps "/home/u" from holding
        // "/home/u2". Example with places "/", "/home/u" and "/mnt/share": "/home/u/memos" is held
        // by "/" (length 1) and "/home/u" (length 7), so "/home/u" is chosen; on equal lengths the
        // earlier item stays.
        if (holds && place.size() > placeLength) {
            placeIndex = i;
            placeLength = place.size();
        }
    }
    if (placeIndex < 0)
        return;
    drvDrive->setCurrentIndex(placeIndex);
    // Set by hand, since setting the index in code does not go through drvDrive_Change.
    msLastDrive = drvDrive->currentData().toString();
    PointDirectoryAt(msLastDrive);
    const QModelIndex index = mobjDirectories->index(directory);
    if (!index.isValid() || index == dirDirectory->rootIndex())
        return;
    // Every ancestor below the root is opened so the row can be seen, then the row itself to show
    // its subdirectories.
    for (QModelIndex parent = index.parent(); parent.isValid() && parent != dirDirectory->rootIndex();
         parent = parent.parent())
        dirDirectory->expand(parent);
    dirDirectory->expand(index);
    dirDirectory->setCurrentIndex(index);
    dirDirectory->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // A persistent index stays on the same directory while rows are inserted and sorted around it.
    mScrollTarget = index;
}

void frmSelectDirectory::dirDirectory_Change() {
    const QModelIndex current = dirDirectory->currentIndex();
    if (current.isValid())
        txtSelectedDirectory->setText(mobjDirectories->filePath(current));
}

void frmSelectDirectory::drvDrive_Change() {
    const QString place = drvDrive->currentData().toString();
    if (place == msLastDrive)
        return;
    if (!modCommon::DoesDirectoryExist(place)) {
        modCommon::ShowInfoMessage(
            tr("There are no directories available from this directory/folder - If could be because no "
               "disk or CD is in the drive"));
        // The list goes back to the place still shown in the tree; msLastDrive always holds the
        // data of one of its items.
        drvDrive->setCurrentIndex(drvDrive->findData(msLastDrive));
        return;
    }
    msLastDrive = place;
    PointDirectoryAt(place);
}

void frmSelectDirectory::cmdOK_Click() {
    QString directory = CleanedPath(txtSelectedDirectory->text());
    // The box shows the path that was checked.
    if (directory != txtSelectedDirectory->text())
        txtSelectedDirectory->setText(directory);
    // A path CheckDirectory refuses asks for a directory; an existing one is accepted only when
    // ValidateKvNtoSubDirectories gives no reason; any other gets the reason it cannot be listed.
    if (!modCommon::CheckDirectory(directory)) {
        RefuseEntry(tr("Please enter a directory/folder"));
    } else if (modCommon::DoesDirectoryExist(directory)) {
        const QString reason = modCommon::ValidateKvNtoSubDirectories(directory);
        if (reason.isEmpty()) {
            msDirectorySelected = directory;
            Confirm();
            return;
        }
        RefuseEntry(reason);
    } else {
        RefuseEntry(NotListableMessage(directory));
    }
}

// The refusal is shown as a modal message; the window is then redrawn at once, and the rejected
// text is selected so typing replaces it.
void frmSelectDirectory::RefuseEntry(const QString& sMessage) {
    modCommon::ShowInfoMessage(sMessage);
    repaint();
    txtSelectedDirectory->setFocus();
    txtSelectedDirectory->selectAll();
}
