#include "ui/startup/frmSelectDirectory.h"

#include "startup/clsUserInterface.h"
#include "store/StoreChecks.h"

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

using modWindows::TwipsToPixels;

namespace {
bool IsNetworkFileSystem(const QByteArray& type) {
    static const QList<QByteArray> types{"nfs", "nfs4", "cifs",  "smb3",  "smbfs",       "fuse.sshfs", "sshfs",
                                         "9p",  "afs",  "ncpfs", "davfs", "fuse.davfs2", "glusterfs",  "ceph"};
    return types.contains(type);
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
    for (const QString& place : Places()) {
        const QString label = place == QLatin1String("/") ? tr("/  (the whole file system)")
                              : place == QDir::homePath() ? tr("%1  (your home directory)").arg(place)
                                                          : tr("%1  (network file system)").arg(place);
        drvDrive->addItem(label, place);
    }

    dirDirectory->setObjectName(QStringLiteral("dirDirectory"));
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
    connect(drvDrive, &QComboBox::activated, this, &frmSelectDirectory::drvDrive_Change);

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
    if (!sDefaultDirectory.isEmpty())
        txtSelectedDirectory->setText(sDefaultDirectory);
    txtSelectedDirectory->selectAll();
    txtSelectedDirectory->setFocus();
    ReadyToShow();
}

void frmSelectDirectory::PointDirectoryAt(const QString& sPlace) {
    dirDirectory->setRootIndex(mobjDirectories->setRootPath(sPlace));
    dirDirectory->setCurrentIndex(QModelIndex());
    txtSelectedDirectory->setText(sPlace);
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
        modCommon::ShowInfoMessage(tr("There are no directories available from this drive - If could be because no "
                                      "disk or CD is in the drive"));
        drvDrive->setCurrentIndex(drvDrive->findData(msLastDrive));
        return;
    }
    msLastDrive = place;
    PointDirectoryAt(place);
}

void frmSelectDirectory::cmdOK_Click() {
    QString directory = txtSelectedDirectory->text();
    // The store is reached from every start, whatever the working directory then is.
    if (!directory.isEmpty() && QFileInfo(directory).isRelative())
        directory = QFileInfo(directory).absoluteFilePath();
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
        RefuseEntry(tr("The directory/folder entered does not exist - please enter another directory/folder"));
    }
}

void frmSelectDirectory::RefuseEntry(const QString& sMessage) {
    modCommon::ShowInfoMessage(sMessage);
    repaint();
    txtSelectedDirectory->setFocus();
    txtSelectedDirectory->selectAll();
}
