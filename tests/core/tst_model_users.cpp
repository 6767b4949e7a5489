/*
 * Tests for user accounts: how clsUsers orders, finds, adds and removes them; the names lists
 * show; the checks on a stored UserInfo file; and the password verifier that clsUser writes and
 * compares against. Each slot builds its own ModelFixture, which gives a temporary store and the
 * shared objects used here (gobjUsers, gobjUser, gsUserID, the fake Ui with its queued answers and
 * recorded calls). Accounts come into memory either by reading the store (GetUsers, Add) or
 * directly through AddUserToCollection. Several tests read the store again with a fresh clsUsers
 * or clsData, so they check what was saved to disk and not only what is in memory.
 */
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "store/clsData.h"
#include "support/ModelFixture.h"

#include <QTest>

namespace {

// Bob's account file, relative to the store root; error messages are expected to contain Root()
// followed by this path.
const QString kAccountFile = QStringLiteral("KvNtO-bob/UserInfo.KVN");

// The five parameters of a complete account file, with only UserID and Password varying, so each
// data row changes just the part it tests.
QByteArray AccountBytes(const QByteArray& userID, const QByteArray& password) {
    return ParameterFileBytes({{"UserID", userID},
                               {"FullName", "Bob Jones"},
                               {"Password", password},
                               {"TelephoneNo", "555"},
                               {"DateCreated", "09:05:03 7/Dec/1999"}});
}

// Positions in clsUsers are 1-based, so the walk runs from 1 to Count().
QStringList FullNamesInOrder(const clsUsers& users) {
    QStringList names;
    for (int i = 1; i <= users.Count(); ++i)
        names.append(users.Item(i)->FullName());
    return names;
}

// Reads the Password parameter from the saved UserInfo file through a fresh clsData, so the result
// is what reached the store rather than what a clsUser holds in memory.
QString StoredPassword(const QString& sUserID) {
    clsData data;
    bool decode = true;
    qint32 noDeferral = -1;
    data.LoadDataFromFile(QStringLiteral("UserInfo"), sUserID, QString(), 0, decode, true, noDeferral);
    return data.GetParameter(QStringLiteral("Password"));
}

} // namespace

// Each slot creates its own ModelFixture, so no state is carried from one test to the next.
class tst_model_users : public QObject {
    Q_OBJECT
private slots:
    void accountsAreOrderedByFullNameOrdinally() {
        ModelFixture model;
        model.MakeAccount(QStringLiteral("alice"), QStringLiteral("alice"));
        model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
        model.MakeAccount(QStringLiteral("carol"), QStringLiteral("Carol"));
        // A user directory whose account is being created right now is not an account yet.
        model.Store.MakeDir(QStringLiteral("KvNtO-dave"));

        clsUsers users;
        users.GetUsers();
        // The order compares code points, so capitals come before lower case: 'B' (66) and 'C'
        // (67) sort ahead of 'a' (97), and "alice" comes last.
        QCOMPARE(FullNamesInOrder(users), QStringList({"Bob", "Carol", "alice"}));
        // Looking up by ID ignores letter case.
        QCOMPARE(users.Item(QStringLiteral("ALICE"))->UserID(), QStringLiteral("alice"));
        QCOMPARE(users.Item(3)->UserID(), QStringLiteral("alice"));
        QVERIFY(!users.Item(QStringLiteral("dave")));
        // Index 4 is past Count() and index 0 is below the 1-based range, so both give null.
        QVERIFY(!users.Item(4));
        QVERIFY(!users.Item(0));

        // Remove finds the ID without regard to case, and the rest keep their order.
        users.Remove(QStringLiteral("BOB"));
        QCOMPARE(FullNamesInOrder(users), QStringList({"Carol", "alice"}));
    }

    void equalFullNamesPutTheNewerFirst() {
        ModelFixture model;
        clsUsers users;
        // Each user is added under the same full name, so where it goes depends only on the rule
        // for ties.
        for (const char* id : {"first", "second", "third"}) {
            auto user = std::make_unique<clsUser>();
            user->SetUserID(QLatin1String(id));
            user->SetFullName(QStringLiteral("Same Name"));
            users.AddUserToCollection(std::move(user), QLatin1String(id));
        }
        // The last one added sorts ahead of the earlier ones with the same name.
        QCOMPARE(users.Item(1)->UserID(), QStringLiteral("third"));
        QCOMPARE(users.Item(3)->UserID(), QStringLiteral("first"));

        auto again = std::make_unique<clsUser>();
        // The key is passed apart from the object, which was never given an ID, and it is matched
        // ignoring case against "first". So the duplicate is caught by its key and raises 457.
        const FatalError error = CatchFatal([&] { users.AddUserToCollection(std::move(again), "FIRST"); });
        QCOMPARE(error.Number, 457L);
        QCOMPARE(error.Source, QStringLiteral("clsUsers:AddUserToCollection Method"));
    }

    // What every list shows for a full name read from a file, and when the user ID is added to it.
    void shownNamesTellLookalikesApart() {
        ModelFixture model;
        clsUsers users;
        // Names built to look alike: a trailing blank, a no-break space, a lower-case l in place
        // of I, control characters, a soft hyphen, and a name longer than the cut-off.
        const std::pair<const char*, QString> accounts[] = {
            {"alice", QStringLiteral("ALICE")},
            {"blank", QStringLiteral("alice ")},
            {"nbsp", QStringLiteral("AL") + QChar(0xA0) + QStringLiteral("ICE")},
            {"ell", QStringLiteral("ALlCE")},
            {"crlf", QStringLiteral("ALICE\r\nBOB")},
            {"esc", QStringLiteral("ALICE\x1b[8m")},
            {"shy", QStringLiteral("Bo") + QChar(0xAD) + QStringLiteral("b")},
            {"long", QString(45, 'x')},
            {"carol", QStringLiteral("Carol O'Neil")},
        };
        for (const auto& [id, name] : accounts) {
            auto user = std::make_unique<clsUser>();
            user->SetUserID(QLatin1String(id));
            user->SetFullName(name);
            users.AddUserToCollection(std::move(user), QLatin1String(id));
        }
        auto shown = [&](const char* id) { return users.ShownName(*users.Item(QLatin1String(id))); };
        // Each name that resembles another entry's shown name gets " (id)" added, even where the
        // text differs in case, blanks or l/I.
        QCOMPARE(shown("alice"), QStringLiteral("ALICE (alice)"));
        QCOMPARE(shown("blank"), QStringLiteral("alice (blank)"));
        QCOMPARE(shown("nbsp"), QStringLiteral("AL ICE (nbsp)"));
        QCOMPARE(shown("ell"), QStringLiteral("ALlCE (ell)"));
        // Control characters and the soft hyphen are written as \x plus two lower-case hex digits
        // instead of being passed through; these names look like no other entry, so no ID is
        // added.
        QCOMPARE(shown("crlf"), QStringLiteral("ALICE\\x0d\\x0aBOB"));
        QCOMPARE(shown("esc"), QStringLiteral("ALICE\\x1b[8m"));
        QCOMPARE(shown("shy"), QStringLiteral("Bo\\xadb"));
        // 45 characters are cut to the first 40, followed by an ellipsis (U+2026).
        QCOMPARE(shown("long"), QString(40, 'x') + QChar(0x2026));
        QCOMPARE(shown("carol"), QStringLiteral("Carol O'Neil"));

        // A change of name or of the collection is seen at the next look.
        users.Item(QStringLiteral("carol"))->SetFullName(QStringLiteral("c a r o l"));
        // With "c a r o l" and "Carol" both present, both names get their IDs: blanks and case do
        // not make them different.
        users.Item(QStringLiteral("alice"))->SetFullName(QStringLiteral("Carol"));
        QCOMPARE(shown("carol"), QStringLiteral("c a r o l (carol)"));
        QCOMPARE(shown("alice"), QStringLiteral("Carol (alice)"));
        users.Remove(QStringLiteral("carol"));
        // Once carol is gone, "Carol" has no lookalike left and is shown on its own.
        QCOMPARE(shown("alice"), QStringLiteral("Carol"));
        QCOMPARE(shown("ell"), QStringLiteral("ALlCE (ell)"));
        users.Remove(QStringLiteral("blank"));
        users.Remove(QStringLiteral("nbsp"));
        // ell kept its ID while blank and nbsp were present, and loses it only after both are
        // removed.
        QCOMPARE(shown("ell"), QStringLiteral("ALlCE"));
    }

    void emptyStoreGivesNoAccounts() {
        ModelFixture model;
        clsUsers users;
        users.GetUsers();
        // A store with no user directories still loads, with Count() equal to 0 and no error.
        QCOMPARE(users.Count(), 0);
    }

    void accountFileIsChecked_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<long>("error");
        // -1 means that no fatal error was raised. A plain "secret" password is accepted, and so
        // is a UserID that differs from the directory name only in case.
        QTest::newRow("UserID in other letter case") << AccountBytes("BOB", "secret") << -1L;
        QTest::newRow("UserID of another account") << AccountBytes("bobby", "secret") << 1010L;
        QTest::newRow("parameter missing") << ParameterFileBytes({{"UserID", "bob"}, {"FullName", "Bob"}}) << 1010L;
        const QByteArray salt(32, 'a');
        const QByteArray key(64, 'b');
        // A verifier is accepted only with four '$'-separated fields, a count from 1 to 10000000,
        // a salt of exactly 32 hex digits and a key of exactly 64. Each row below breaks exactly
        // one of these rules.
        QTest::newRow("highest count") << AccountBytes("bob", "pbkdf2-sha256$10000000$" + salt + "$" + key) << -1L;
        QTest::newRow("count 0") << AccountBytes("bob", "pbkdf2-sha256$0$" + salt + "$" + key) << 1010L;
        QTest::newRow("count too high") << AccountBytes("bob", "pbkdf2-sha256$10000001$" + salt + "$" + key) << 1010L;
        QTest::newRow("count not a number") << AccountBytes("bob", "pbkdf2-sha256$-5$" + salt + "$" + key) << 1010L;
        QTest::newRow("short salt") << AccountBytes("bob", "pbkdf2-sha256$1000$" + salt.left(30) + "$" + key) << 1010L;
        QTest::newRow("salt not hex") << AccountBytes("bob", "pbkdf2-sha256$1000$" + QByteArray(32, 'g') + "$" + key)
                                      << 1010L;
        QTest::newRow("long key") << AccountBytes("bob", "pbkdf2-sha256$1000$" + salt + "$" + key + "00") << 1010L;
        QTest::newRow("field missing") << AccountBytes("bob", "pbkdf2-sha256$1000$" + salt) << 1010L;
        QTest::newRow("field too many") << AccountBytes("bob", "pbkdf2-sha256$1000$" + salt + "$" + key + "$") << 1010L;
    }
    void accountFileIsChecked() {
        QFETCH(QByteArray, bytes);
        QFETCH(long, error);
        ModelFixture model;
        // Long after the file was written: a missing parameter is no writer at work.
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        model.Store.MakeUser(QStringLiteral("bob"));
        model.Store.WriteFile(kAccountFile, bytes);
        // Add reads bob's UserInfo file from the store; any failure in the checks ends in a fatal
        // error that CatchFatal records.
        const FatalError fatal = CatchFatal([] { gobjUsers->Add(QStringLiteral("bob")); });
        QCOMPARE(fatal.Number, error);
        if (error == 1010)
            QVERIFY(fatal.Message.contains(model.Store.Root() + kAccountFile));
        else
            QCOMPARE(gobjUsers->Item(QStringLiteral("bob"))->FullName(), QStringLiteral("Bob Jones"));
    }

    // A forged file may hold far more than the program ever writes: what every list, window and
    // notification carries is cut to the most the program writes.
    void overlongFullNameAndSubjectAreCutWhenRead() {
        ModelFixture model;
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        clsFolders& folders = model.SetUpCurrentUser();
        model.Store.MakeUser(QStringLiteral("bob"));
        model.Store.WriteFile(kAccountFile, ParameterFileBytes({{"UserID", "bob"},
                                                                {"FullName", QByteArray(100000, 'B')},
                                                                {"Password", "secret"},
                                                                {"TelephoneNo", "555"},
                                                                {"DateCreated", "09:05:03 7/Dec/1999"}}));
        // The 100000-character full name is cut to 41 characters when it is read.
        QCOMPARE(gobjUsers->Add(QStringLiteral("bob"))->FullName().size(), 41);
        // The memo is dated a day back and sent from bob to clerk1, so that RefreshMemos lists it.
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", "bob-990923-140305",
                ParameterFileBytes({{"Critical", "False"},
                                    {"Draft", "False"},
                                    {"From", "bob"},
                                    {"ReadReceipt", "False"},
                                    {"Subject", QByteArray(400000, 'S')},
                                    {"To", "6,clerk1,"},
                                    {"Content", "text"}}),
                QDateTime::currentDateTime().addDays(-1));
        clsMemos& memos = folders.Item(QStringLiteral("[New Memos]"))->RefreshMemos();
        QCOMPARE(memos.Count(), 1);
        // The 400000-character subject is cut to 214 characters.
        QCOMPARE(memos.Item(1)->Subject().size(), 214);
    }

    void malformedVerifierNeverMatches() {
        // A verifier with malformed fields never matches, even when the password given equals its
        // scheme text or is empty.
        QVERIFY(!modPassword::Matches(QStringLiteral("pbkdf2-sha256$1000$zz$zz"), QStringLiteral("pbkdf2-sha256")));
        QVERIFY(!modPassword::Matches(QStringLiteral("pbkdf2-sha256$"), QString()));
    }

    void verifierSaltAndKeyAreHexDigits() {
        ModelFixture model;
        clsUser user;
        user.SetPassword(QStringLiteral("x"));
        const QString good = user.Password();
        QVERIFY(!modPassword::IsMalformed(good));
        // The salt begins after the second '$'. With "pbkdf2-sha256$1000$…", the '$' signs are at
        // 13 and 18, so saltStart is 19.
        const qsizetype saltStart = good.indexOf('$', good.indexOf('$') + 1) + 1;
        // Both the first salt character and the last key character are tried.
        for (const qsizetype at : {saltStart, good.size() - 1}) {
            // Hex digits in either case are accepted.
            for (const QChar c : QStringLiteral("0369afAF")) {
                QString verifier = good;
                verifier[at] = c;
                QVERIFY2(!modPassword::IsMalformed(verifier), qPrintable(verifier));
            }
            // The characters just outside the ASCII hex ranges, a space, and non-ASCII digits and
            // letters must all be rejected.
            for (const QChar c : QStringLiteral("/:@G`g \uFF10\u0661\u0141")) {
                QString verifier = good;
                verifier[at] = c;
                QVERIFY2(modPassword::IsMalformed(verifier), qPrintable(verifier));
            }
        }
    }

    void verifierRoundTripIgnoringLetterCase() {
        ModelFixture model;
        clsUser user;
        user.SetPassword(QStringLiteral("Open Sesame&(1)"));
        // CheckPassword ignores letter case but compares every other character; an empty password
        // fails.
        QVERIFY(user.CheckPassword(QStringLiteral("Open Sesame&(1)")));
        QVERIFY(user.CheckPassword(QStringLiteral("OPEN sesame&(1)")));
        QVERIFY(!user.CheckPassword(QStringLiteral("Open Sesame&(2)")));
        QVERIFY(!user.CheckPassword(QString()));

        const QStringList fields = user.Password().split('$');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QStringLiteral("pbkdf2-sha256"));
        // Under the fixture the count is 1000.
        QCOMPARE(fields[1], QStringLiteral("1000"));
        QCOMPARE(fields[2].size(), 32);
        QCOMPARE(fields[3].size(), 64);
        // Salt and key are written as lower-case hex.
        QCOMPARE(fields[2] + fields[3], (fields[2] + fields[3]).toLower());

        // A fresh salt for every new password.
        clsUser other;
        // The same password gives a different verifier, because a new salt is drawn each time.
        other.SetPassword(QStringLiteral("Open Sesame&(1)"));
        QVERIFY(other.Password() != user.Password());
        QVERIFY(other.Password().split('$')[2] != fields[2]);
    }

    void programMakesVerifiersWithTheFullCount() {
        ModelFixture model;
        // With the test override set to 0, MakeVerifier uses the full count of 600000.
        modPassword::SetIterationCountForTests(0);
        const QString verifier = modPassword::MakeVerifier(QStringLiteral("x"));
        QCOMPARE(verifier.split('$')[1], QStringLiteral("600000"));
    }

    void oldFormIsAcceptedAndReplacedAtTheNextSave() {
        ModelFixture model("bob");
        model.Store.MakeUser(QStringLiteral("bob"));
        // The password is stored in the old form, as plain text with no '$' fields.
        model.Store.WriteFile(kAccountFile, AccountBytes("bob", "Tiger"));
        clsUser* bob = gobjUsers->Add(QStringLiteral("bob"));
        // The old form is compared without regard to letter case.
        QVERIFY(bob->CheckPassword(QStringLiteral("tIGER")));
        QVERIFY(!bob->CheckPassword(QStringLiteral("Tiger2")));

        // Updating the details with the password box left empty.
        model.Ui->UserDetailsAnswers.enqueue({false, QStringLiteral("Bob Jones"), QStringLiteral("555"), QString()});
        // The details are saved with the password box empty, and the old password is rewritten in
        // the new verifier form. A reload shows the same password still matches.
        QVERIFY(bob->AllowUserToEnterInfo(false));
        QVERIFY(modPassword::IsNewForm(StoredPassword(QStringLiteral("bob"))));
        clsUsers reloaded;
        reloaded.GetUsers();
        QVERIFY(reloaded.Item(QStringLiteral("bob"))->CheckPassword(QStringLiteral("TIGER")));
    }

    void updatingDetailsWithoutPasswordKeepsTheVerifier() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const QString verifier = gobjUser->Password();
        model.Ui->UserDetailsAnswers.enqueue({false, QStringLiteral("Clerk Two"), QStringLiteral("123"), QString()});
        QVERIFY(gobjUser->AllowUserToEnterInfo(false));

        // Each call to the details dialog is recorded; this first call shows the current name and
        // is not the first-time form.
        const auto& call = model.Ui->UserDetailsCalls.at(0);
        QCOMPARE(call.Message, QStringLiteral("Update your user details:"));
        QCOMPARE(call.FullName, QStringLiteral("Clerk One"));
        QVERIFY(!call.FirstTime);
        // The stored verifier is unchanged because the answer left the password empty.
        QCOMPARE(StoredPassword(gsUserID), verifier);
        clsUsers reloaded;
        reloaded.GetUsers();
        QCOMPARE(reloaded.Item(gsUserID)->FullName(), QStringLiteral("Clerk Two"));
        QCOMPARE(reloaded.Item(gsUserID)->TelephoneNumber(), QStringLiteral("123"));

        // A new password replaces it; cancelling changes nothing.
        model.Ui->UserDetailsAnswers.enqueue({false, QStringLiteral("Clerk Two"), QString(), QStringLiteral("new")});
        QVERIFY(gobjUser->AllowUserToEnterInfo(false));
        QVERIFY(StoredPassword(gsUserID) != verifier);
        QVERIFY(gobjUser->CheckPassword(QStringLiteral("NEW")));
        // No answer is left in the queue, so the dialog gives nothing back: the call returns false
        // and the name stays as it was.
        QVERIFY(!gobjUser->AllowUserToEnterInfo(false));
        QCOMPARE(gobjUser->FullName(), QStringLiteral("Clerk Two"));
    }

    void createNewUser() {
        ModelFixture model;
        // With no answer queued, creation fails, leaving neither a directory nor an entry in the
        // collection.
        QVERIFY(!gobjUsers->CreateNewUser(QStringLiteral("newbie")));
        QVERIFY(!model.Store.Exists(QStringLiteral("KvNtO-newbie")));
        QCOMPARE(gobjUsers->Count(), 0);

        model.Ui->UserDetailsAnswers.enqueue({false, QStringLiteral("New Bie"), QString(), QStringLiteral("pw")});
        clsUser* user = gobjUsers->CreateNewUser(QStringLiteral("newbie"));
        QVERIFY(user);
        // Index 1, because the failed attempt above recorded call 0.
        QCOMPARE(model.Ui->UserDetailsCalls.at(1).Message,
                 QStringLiteral("Please enter your full name, your telephone number and your password:"));
        QVERIFY(model.Ui->UserDetailsCalls.at(1).FirstTime);
        QCOMPARE(gobjUsers->Item(QStringLiteral("NEWBIE")), user);
        // A new account gets the five standard folders on disk, plus its UserInfo file.
        QCOMPARE(user->UsersFolders().Count(), 5);
        QCOMPARE(model.Store.List(QStringLiteral("KvNtO-newbie")),
                 QStringList({"KvNtO-[Draft Memos]", "KvNtO-[New Memos]", "KvNtO-[Read Memos]", "KvNtO-[Sent Memos]",
                              "KvNtO-[Trash]", "UserInfo.KVN"}));

        clsUsers reloaded;
        reloaded.GetUsers();
        const clsUser* stored = reloaded.Item(QStringLiteral("newbie"));
        QCOMPARE(stored->FullName(), QStringLiteral("New Bie"));
        // The creation date is taken from the fixture's clock.
        QCOMPARE(stored->DateCreated(), QStringLiteral("14:03:05 23/Sep/1999"));
        QVERIFY(stored->CheckPassword(QStringLiteral("PW")));
    }
};

// Runs the slots with no GUI, so no display is needed.
QTEST_GUILESS_MAIN(tst_model_users)
#include "tst_model_users.moc"
