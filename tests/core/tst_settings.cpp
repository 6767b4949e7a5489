/*
 * Checks how option settings pass through the per-user INI store. Raw strings written with
 * SetRegistryEntry are read back unchanged, and GetOptionSettings turns them into the global font,
 * interval, flag and announce values, using each key's default when a value is rejected. The init
 * slot empties that store before every test, so each test starts with nothing stored and the rows
 * of the data-driven tests cannot leak into each other. Further tests cover the memo storage
 * directory entry, the fatal error when the settings file cannot be written, and how a logon name
 * becomes a user ID.
 */
#include "startup/Settings.h"
#include "startup/clsApp.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

class tst_Settings : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test function, so every test starts with an emptied settings file
    // and freshly built interval lists.
    void init() {
        InstallThrowingPresenter();
        modStartUp::BuildIntervalLists();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvanote", "Kelvanote").clear();
    }

    void defaultsWithNothingStored() {
        // Every global is first set to a value that no default uses (0, false, Both), so each
        // compare below proves that GetOptionSettings wrote the default rather than leaving the
        // old value.
        giFolderFont = giMemoListFont = giMainMemoFont = giUserFont = giSubjectFont = giMessageMemoFont = 0;
        gbMailNotification = gbRefreshUsers = false;
        glNewMemoInterval = glTrashInterval = glRefreshUsersInterval = 0;
        geAnnounceNewMemos = modCommon::AnnounceWith::Both;
        modCommon::GetOptionSettings();
        QCOMPARE(
            (QList<int>{giFolderFont, giMemoListFont, giMainMemoFont, giUserFont, giSubjectFont, giMessageMemoFont}),
            (QList<int>{10, 8, 8, 10, 10, 10}));
        QVERIFY(gbMailNotification && gbRefreshUsers);
        QCOMPARE(glNewMemoInterval, 10);
        QCOMPARE(glTrashInterval, 7);
        QCOMPARE(glRefreshUsersInterval, 60);
        QCOMPARE(geAnnounceNewMemos, modCommon::AnnounceWith::MessageBox);
    }

    void storedValuesAreValidated_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // Each row stores a raw string under a key and gives the value the matching global must
        // hold afterwards. A rejected or unparsable value yields the key's default: Folder Font 11
        // becomes 10, while Memo List Font accepts 11.
        QTest::newRow("folder font 11") << "Folder Font"
                                        << "11" << 10;
        QTest::newRow("folder font 14") << "Folder Font"
                                        << "14" << 14;
        QTest::newRow("folder font 18") << "Folder Font"
                                        << "18" << 10;
        QTest::newRow("folder font 6") << "Folder Font"
                                       << "6" << 10;
        // Decimals are rounded before the check: 11.6 rounds to 12, an accepted size, and 12.5
        // rounds to even, which is also 12.
        QTest::newRow("folder font 12.6 rounds") << "Folder Font"
                                                 << "11.6" << 12;
        QTest::newRow("half to even") << "Folder Font"
                                      << "12.5" << 12;
        QTest::newRow("folder font text") << "Folder Font"
                                          << "big" << 10;
        // 70000 does not fit in 16 bits, so it falls back to the default 10 instead of wrapping.
        QTest::newRow("font beyond 16 bits") << "Folder Font"
                                             << "70000" << 10;
        QTest::newRow("memo list font 11") << "Memo List Font"
                                           << "11" << 11;
        QTest::newRow("memo list font 17") << "Memo List Font"
                                           << "17" << 8;
        QTest::newRow("new memo interval 7") << "New Memo Interval"
                                             << "7" << 10;
        QTest::newRow("new memo interval 960") << "New Memo Interval"
                                               << "960" << 960;
        QTest::newRow("trash 7") << "Trash Interval"
                                 << "7" << 7;
        QTest::newRow("trash 8") << "Trash Interval"
                                 << "8" << 7;
        // Surrounding blanks are trimmed before parsing, so " 360 " is accepted as 360.
        QTest::newRow("trash 360") << "Trash Interval"
                                   << " 360 " << 360;
        // A number past the 32-bit range gives the default 60 rather than a truncated value.
        QTest::newRow("interval beyond 32 bits") << "Refresh Users Interval"
                                                 << "99999999999" << 60;
        QTest::newRow("refresh 120") << "Refresh Users Interval"
                                     << "120" << 120;
        // Only "no", in any case, turns a flag off; OFF is not recognised, so Mail Notification
        // stays on.
        QTest::newRow("notification no") << "Mail Notification"
                                         << "no" << 0;
        QTest::newRow("notification OFF") << "Mail Notification"
                                          << "OFF" << 1;
        QTest::newRow("refresh NO") << "Refresh Users"
                                    << "NO" << 0;
        QTest::newRow("refresh Yes") << "Refresh Users"
                                     << "Yes" << 1;
        // Announcing: 0 message box, 1 desktop notification, 2 both.
        QTest::newRow("announce notification") << "Announce New Memos"
                                               << "NOTIFICATION" << 1;
        // Announce names match without regard to case or surrounding blanks; an unknown name gives
        // 0, the message box.
        QTest::newRow("announce both, any case") << "Announce New Memos"
                                                 << " both" << 2;
        QTest::newRow("announce message box") << "Announce New Memos"
                                              << "MESSAGE BOX" << 0;
        QTest::newRow("announce unknown") << "Announce New Memos"
                                          << "balloon" << 0;
    }
    void storedValuesAreValidated() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The raw string must come back unchanged, so validation happens only when
        // GetOptionSettings reads it, not when it is stored.
        modCommon::SetRegistryEntry(key, stored);
        QCOMPARE(modCommon::GetRegistryEntry(key), stored);
        modCommon::GetOptionSettings();
        // Maps each key to the global it feeds, with flags as 0 or 1 and the announce enum as its
        // integer, so one compare serves every row.
        const QHash<QString, int> values{
            {"Folder Font", giFolderFont},
            {"Memo List Font", giMemoListFont},
            {"New Memo Interval", glNewMemoInterval},
            {"Trash Interval", glTrashInterval},
            {"Refresh Users Interval", glRefreshUsersInterval},
            {"Mail Notification", gbMailNotification ? 1 : 0},
            {"Refresh Users", gbRefreshUsers ? 1 : 0},
            {"Announce New Memos", static_cast<int>(geAnnounceNewMemos)},
        };
        QCOMPARE(values.value(key), expected);
    }

    void memoStorageDirectoryEntry() {
        clsApp app;
        // With nothing stored, the entry reads as an empty string.
        QCOMPARE(app.GetRegEntryForMemoStorageDir(), QString());
        app.UpdateRegEntryForMemoStorageDir(QString(), QStringLiteral("/srv/memos/"));
        QCOMPARE(app.GetRegEntryForMemoStorageDir(), QStringLiteral("/srv/memos/"));
        // The store is wiped so that an update that was skipped can be told apart from one that
        // was written.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvanote", "Kelvanote").clear();
        // An unchanged value is not written again.
        app.UpdateRegEntryForMemoStorageDir(QStringLiteral("/srv/memos/"), QStringLiteral("/srv/memos/"));
        QCOMPARE(app.GetRegEntryForMemoStorageDir(), QString());
        QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Kelvanote", "Kelvanote");
        // This value is written behind the app's back; the next Get still sees it, so the entry is
        // read from the store on each call.
        raw.setValue("Settings/Memo Storage Directory", "/x/");
        raw.sync();
        QCOMPARE(app.GetRegEntryForMemoStorageDir(), QStringLiteral("/x/"));
    }

    void unwritableSettingsAreFatal() {
        // A directory where the settings file belongs cannot be written, even by root.
        const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvanote", "Kelvanote").fileName();
        QFile::remove(file);
        // A directory made at the settings file's own path makes the write fail, whatever rights
        // the process has.
        QVERIFY(QDir().mkpath(file));
        const FatalError e = CatchFatal([] { modCommon::SetRegistryEntry("Folder Font", "12"); });
        // The directory is removed before the compares, so a failing compare cannot leave it
        // behind to block later tests' settings.
        QVERIFY(QDir(file).removeRecursively());
        QCOMPARE(e.Source, QStringLiteral("modCommon:SetRegistryEntry Method"));
        QVERIFY(DescriptionOf(e).endsWith(file));
    }

    void logonNameAsUserID_data() {
        QTest::addColumn<QString>("logon");
        QTest::addColumn<QString>("userID");
        // A valid name comes back trimmed, and any rejected name comes back empty; for example, 51
        // characters fail where 50 pass.
        QTest::newRow("plain") << "clerk1"
                               << "clerk1";
        QTest::newRow("blanks trimmed") << "  clerk1 "
                                        << "clerk1";
        QTest::newRow("50 characters") << QString(50, 'a') << QString(50, 'a');
        QTest::newRow("51 characters") << QString(51, 'a') << QString();
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("slash") << "a/b"
                               << "";
        QTest::newRow("dot-dot") << ".."
                                 << "";
        QTest::newRow("leading dot") << ".clerk1"
                                     << "";
        QTest::newRow("outside the code page") << "\u4e2d"
                                               << "";
    }
    void logonNameAsUserID() {
        QFETCH(QString, logon);
        QFETCH(QString, userID);
        QCOMPARE(clsApp::UserIDFromLogonName(logon), userID);
    }

    void systemUserIDIsTheProcessOwner() {
        clsApp app;
        const QString id = app.GetSystemUserID();
        QVERIFY(!id.isEmpty());
        // The process owner's ID is already in normalised form: passing it through
        // UserIDFromLogonName again changes nothing.
        QCOMPARE(id, clsApp::UserIDFromLogonName(id));
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
