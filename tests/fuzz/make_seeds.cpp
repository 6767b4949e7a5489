// Writes the seed corpus of the fuzz targets with the program's own writer: make_seeds DIR.
#include "FuzzSupport.h"

#include "startup/clsApp.h"
#include "store/clsData.h"

#include <QDir>
#include <QFile>

namespace {

// Seed output directory, ending in a slash.
QString gsOut;

// Raw bytes as a seed, for the target whose input is not a parameter file; a file that cannot be
// opened is passed over without a word.
void SeedText(const QString& sTarget, const QString& sName, const QByteArray& bytes) {
    QDir().mkpath(gsOut + sTarget);
    QFile file(gsOut + sTarget + '/' + sName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The parameters go through the program's writer into Seed.KVN of the fuzz user in the scratch
// store, and that file is copied out; the old seed is removed first, as QFile::copy does not
// overwrite.
void Seed(const QString& sTarget, const QString& sName, const QList<QPair<QString, QString>>& parameters) {
    clsData writer;
    for (const auto& [name, value] : parameters)
        writer.AddParameter(name, value);
    QString file = QStringLiteral("Seed");
    writer.SaveDataToFile(file, QStringLiteral("fuzz"), QString());
    QDir().mkpath(gsOut + sTarget);
    QFile::remove(gsOut + sTarget + '/' + sName);
    QFile::copy(gobjApp->MemoStorageDirectory() + QStringLiteral("KvNtO-fuzz/Seed.KVN"), gsOut + sTarget + '/' + sName);
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 unless given exactly one directory.
    if (argc != 2)
        return 2;
    gsOut = QString::fromLocal8Bit(argv[1]) + '/';
    // Gives gobjApp and the store that Seed writes into.
    SetUpFuzzStore(QStringLiteral("fuzz"));
    const QString high = QString::fromUtf8("caf\u00e9 \u20ac \u00ff\u0081");
    // The verifier names 1000 iterations, at most the 2000 the account target will check, so its
    // password checks run.
    const QList<QPair<QString, QString>> account{{"UserID", "fuzz"},
                                                 {"FullName", "Fuzz Tester"},
                                                 {"Password",
                                                  "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                                                  "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"},
                                                 {"TelephoneNo", "555 0100"},
                                                 {"DateCreated", "09:05:03 7/Dec/1999"}};
    Seed("paramfile", "account", account);
    Seed("account", "new-form", account);
    Seed("account", "old-form",
         {{"UserID", "FUZZ"},
          {"FullName", "Old Timer"},
          {"Password", "Open Sesame"},
          {"TelephoneNo", ""},
          {"DateCreated", "23:59:59 31/Dec/1999"}});
    // The first byte picks the recipients target's branch: even for a To list as text, odd for
    // user IDs split at NUL.
    SeedText("recipients", "list", QByteArray(1, '\0') + "5,alice,3,bob,10,abcdefghij,3,007,");
    SeedText("recipients", "ids", QByteArray(1, '\1') + QByteArrayList{"alice", "bob", "007", "a,b"}.join('\0'));
    const QList<QPair<QString, QString>> memo{{"Critical", "False"},
                                              {"Draft", "False"},
                                              {"From", "fuzz"},
                                              {"ReadReceipt", "True"},
                                              {"Subject", "Lunch " + high},
                                              {"To", "4,fuzz,3,bob,10,abcdefghij,"},
                                              {"Content", "line one\r\nline two\r\n" + high}};
    Seed("memofile", "memo", memo);
    // Neither sender nor recipient is the fuzz user, so the plain memo reading refuses it as
    // illegal.
    Seed("memofile", "foreign",
         {{"Critical", "True"},
          {"Draft", "False"},
          {"From", "bob"},
          {"ReadReceipt", "False"},
          {"Subject", "Not yours"},
          {"To", "3,bob,"},
          {"Content", ""}});
    Seed("paramfile", "memo", memo);
    Seed("paramfile", "empty-value", {{"Draft", ""}});
    return 0;
}
