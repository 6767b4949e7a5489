#pragma once

#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUser.h"
#include "store/clsData.h"
#include "support/ModelFixture.h"
#include "ui/dialogs/modScriptedAnswers.h"
#include "ui/memo/OpenMemoState.h"
#include "ui/memo/frmStatusMessage.h"
#include "ui/memo/modMemoWindows.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

// A store with the current user clerk1 ("Clerk One") and the accounts alice ("Alice Smith") and bob
// ("Bob Jones"), so the To lists read Alice Smith, Bob Jones, Clerk One; the memo event hub, with
// every memo event it carries recorded as "added <folder> <file>" or "deleted <folder> <file>".
class MemoStore {
public:
    ModelFixture Model;
    clsRaiseMemoEvents Hub;
    QStringList Events;

    MemoStore() {
        modMemoWindows::ResetState();
        modOpenMemo::ResetState();
        modScriptedAnswers::Reset();
        Model.SetUpCurrentUser();
        Model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice Smith"));
        Model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob Jones"));
        gobjFolders = &gobjUser->UsersFolders();
        QObject::connect(&Hub, &clsRaiseMemoEvents::MemoAdded, [this](clsMemo* memo, const QString& sFolder, bool) {
            Events << QStringLiteral("added %1 %2").arg(sFolder, memo->FileName());
        });
        QObject::connect(&Hub, &clsRaiseMemoEvents::MemoDeleted, [this](const QString& sFile, const QString& sFolder) {
            Events << QStringLiteral("deleted %1 %2").arg(sFolder, sFile);
        });
    }
    ~MemoStore() {
        modScriptedAnswers::Reset();
        modMemoWindows::ResetState();
        modOpenMemo::ResetState();
        gobjFolders = nullptr;
        gobjFolder = nullptr;
        gobjMemos = nullptr;
        gsCurrentFolder.clear();
    }
    MemoStore(const MemoStore&) = delete;
    MemoStore& operator=(const MemoStore&) = delete;

    // The memo names in a default folder of a user.
    QStringList Files(const QString& sUserID, const QString& sFolder) const {
        QStringList names;
        for (const QString& file : Model.Store.List(QStringLiteral("KvNtO-%1/KvNtO-%2").arg(sUserID, sFolder)))
            names << file.chopped(4);
        names.sort();
        return names;
    }

    // A parameter of a memo file.
    static QString Read(const QString& sUserID, const QString& sFolder, const QString& sName, const char* sParameter) {
        clsData data;
        bool decode = true;
        qint32 noDeferral = -1;
        if (!data.LoadDataFromFile(sName, sUserID, sFolder, 0, decode, true, noDeferral))
            return QStringLiteral("<unreadable>");
        return data.GetParameter(QString::fromLatin1(sParameter));
    }

    // A memo sent by sFrom to the user IDs sTo, written by the model the way a sender's program writes
    // it: into the sender's "[Sent Memos]" and copied into each recipient's "[New Memos]". Returns the
    // name of the sender's file.
    QString Send(const QString& sFrom, const QStringList& sTo, const QString& sSubject, const QString& sContent,
                 bool bCritical = false, bool bReadReceipt = false) {
        const QString before = gsUserID;
        gsUserID = sFrom;
        clsMemo memo;
        memo.SetFrom(sFrom);
        memo.SetSubject(sSubject);
        memo.SetContent(sContent);
        memo.SetCritical(bCritical);
        memo.SetReadReceipt(bReadReceipt);
        QString toUsers;
        for (const QString& userID : sTo)
            toUsers += modCommon::CreateUserStringFromUserID(userID);
        memo.SetToUsers(toUsers);
        memo.SaveMemo(QString(), QString());
        for (const QString& userID : sTo)
            memo.CopyMemo(userID, kNewMemosFolder);
        gsUserID = before;
        return memo.FileName();
    }

    // The current user's folder, its memos read.
    clsFolder* Folder(const QString& sName) const {
        clsFolder* folder = gobjUser->UsersFolders().Item(sName);
        folder->RefreshMemos();
        return folder;
    }
};

// Every print job goes into a PDF file of its own, on A4 paper. The printer takes each job, under the
// name it is given, unless Refusal says why it does not.
class PdfPrinters {
public:
    QStringList Files;
    // The names the jobs were handed over with.
    QStringList JobNames;
    QString Refusal;

    PdfPrinters() {
        mDir.setAutoRemove(!qEnvironmentVariableIsSet("KV_KEEP_PDF"));
        modPrinting::SetPrinterFactory([this](QString&) -> std::unique_ptr<modPrinting::clsPrintJob> {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setPageSize(QPageSize(QPageSize::A4));
            Files << mDir.filePath(QStringLiteral("job%1.pdf").arg(Files.size() + 1));
            printer->setOutputFileName(Files.last());
            if (OnJob)
                OnJob(static_cast<int>(Files.size()));
            return std::make_unique<Job>(*this, std::move(printer));
        });
    }
    ~PdfPrinters() { modPrinting::SetPrinterFactory({}); }
    PdfPrinters(const PdfPrinters&) = delete;
    PdfPrinters& operator=(const PdfPrinters&) = delete;

    // Called with the 1-based job number as each job goes to its printer.
    std::function<void(int)> OnJob;

    static QString Run(const QString& sProgram, const QStringList& args) {
        QProcess process;
        process.start(sProgram, args);
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static QString Text(const QString& sPdf) { return Run(QStringLiteral("pdftotext"), {"-layout", sPdf, "-"}); }

private:
    class Job final : public modPrinting::clsPrintJob {
    public:
        Job(PdfPrinters& printers, std::unique_ptr<QPrinter> printer)
            : mPrinters(printers), mPrinter(std::move(printer)) {}
        QPrinter& Printer() override { return *mPrinter; }
        bool Submit(const QString& sJobName, QString& sWhyNot) override {
            mPrinters.JobNames << sJobName;
            sWhyNot = mPrinters.Refusal;
            return sWhyNot.isEmpty();
        }

    private:
        PdfPrinters& mPrinters;
        std::unique_ptr<QPrinter> mPrinter;
    };

    QTemporaryDir mDir;
};
