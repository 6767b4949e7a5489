#pragma once

#include "model/ModelGlobals.h"
#include "model/PasswordVerifier.h"
#include "model/clsFolders.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "support/FakeUserInterface.h"
#include "support/TestSupport.h"

// A store with the model's process-wide state reset, the fake screen installed and cheap password
// verifiers; all of it put back afterwards.
class ModelFixture {
public:
    StoreFixture Store;
    FakeUserInterfaceScope Ui;

    explicit ModelFixture(const QString& sUserID = QStringLiteral("clerk1")) : Store(sUserID) {
        modPassword::SetIterationCountForTests(1000);
        gobjUsers = std::make_unique<clsUsers>();
    }
    ~ModelFixture() { modPassword::SetIterationCountForTests(0); }
    ModelFixture(const ModelFixture&) = delete;
    ModelFixture& operator=(const ModelFixture&) = delete;

    // An account with its default folders, written by the program's own writer and added to gobjUsers.
    clsUser* MakeAccount(const QString& sUserID, const QString& sFullName) {
        clsUser user;
        user.SetUserID(sUserID);
        user.SetFullName(sFullName);
        user.SetPassword(QStringLiteral("secret"));
        user.SetDateCreated(QStringLiteral("09:05:03 7/Dec/1999"));
        user.SaveUserInfo();
        Store.MakeUser(sUserID);
        return gobjUsers->Add(sUserID);
    }

    // The current user's account and folders, as start-up and the main window set them up.
    clsFolders& SetUpCurrentUser() {
        gobjUser = MakeAccount(gsUserID, QStringLiteral("Clerk One"));
        clsFolders& folders = gobjUser->UsersFolders();
        folders.SetUpDefaultFolders(gsUserID);
        folders.SetUpNonDefaultFolders(gsUserID);
        return folders;
    }
};

inline QByteArray MemoBytes(const QByteArray& from, const QByteArray& to, const QByteArray& content = "text",
                            const QByteArray& draft = "False") {
    return ParameterFileBytes({{"Critical", "False"},
                               {"Draft", draft},
                               {"From", from},
                               {"ReadReceipt", "False"},
                               {"Subject", "Subject"},
                               {"To", to},
                               {"Content", content}});
}

// A memo file put straight into a folder directory (its directory name in the user directory), dated.
inline void PutMemo(const StoreFixture& store, const QString& sUserID, const QString& sFolderDirectory,
                    const QString& sName, const QByteArray& bytes, const QDateTime& when) {
    const QString path = QStringLiteral("KvNtO-") + sUserID + '/' + sFolderDirectory + '/' + sName + ".KVN";
    store.WriteFile(path, bytes);
    store.SetModified(path, when);
}
