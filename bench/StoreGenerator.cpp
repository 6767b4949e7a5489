/*
 * Fills store directories with accounts and memos by driving the model classes themselves, each
 * store from a fixed mt19937 seed so that every generation writes the same content. UseStore has
 * to run first: it creates the global application object once and points it at the root.
 * MakeAccount makes a user and its default folders under a temporary password iteration count.
 * FillFolder saves memos while a pinned clock dates each one, then restores the real clock.
 * MakeMemo sizes each memo's content so that its file lands near a target size drawn on a log
 * scale.
 */
#include "StoreGenerator.h"

#include "model/PasswordVerifier.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsUser.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/DateText.h"

#include <QDateTime>
#include <cmath>

namespace modStoreGenerator {
namespace {

const char* const kWords[] = {"the",     "meeting", "on",       "Tuesday", "is",     "moved",   "to",     "room",
                              "please",  "bring",   "report",   "for",     "budget", "review",  "and",    "send",
                              "your",    "figures", "before",   "noon",    "thanks", "client",  "called", "about",
                              "invoice", "order",   "delivery", "will",    "be",     "late",    "by",     "two",
                              "days",    "can",     "you",      "check",   "stock",  "numbers", "in",     "warehouse"};
const char* const kFirstNames[] = {"Anna", "Ben",  "Carla", "David", "Eva",   "Frank", "Grace", "Henry",
                                   "Ines", "Jack", "Karin", "Leo",   "Maria", "Nils",  "Olga",  "Paul"};
const char* const kLastNames[] = {"Smith",  "Meyer", "Novak", "Garcia", "Jensen", "Rossi", "Dubois", "Kowalski",
                                  "Larsen", "Brown", "Weber", "Silva",  "Moreau", "Costa", "Berg",   "Walsh"};
// Colleague IDs run from clerk01 to clerk30; both the extra recipients and the senders are drawn
// from this range.
constexpr int kColleagues = 30;
// Sixty days in seconds (5,184,000), the largest age FillFolder gives a memo.
constexpr int kAgeSpanSeconds = 60 * 24 * 3600;
// Every record costs its name and length lines: "[ParameterName=" name "]" and
// "[ParameterLength=" digits "]", each with its line end, plus the value's line end.
constexpr int kRecordOverhead = 40;

// The array's length N comes from its type, and each call draws an index from 0 to N-1 with the
// caller's generator, so the draws follow that generator's sequence.
template <typename T, size_t N> const T& Pick(const T (&items)[N], std::mt19937& rng) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// This counts the decimal characters of the value: 1234 gives 4, and 0 gives 1.
int Digits(int iValue) {
    return static_cast<int>(QString::number(iValue).size());
}

// This estimates the file bytes of one record. For example, "Draft" with a value of length 5 gives
// 40 + 5 + 1 + 5 = 51.
int RecordBytes(const QString& sName, int iValueLength) {
    return kRecordOverhead + static_cast<int>(sName.size()) + Digits(iValueLength) + iValueLength;
}

// Whole words are appended until the length reaches iLength, and then the text is truncated. The
// last word can therefore be cut, and the result is exactly iLength characters long. An iLength of
// 0 or less gives an empty string.
QString Words(std::mt19937& rng, int iLength, bool bLineBreaks) {
    QString text;
    int wordsOnLine = 0;
    while (text.size() < iLength) {
        if (!text.isEmpty()) {
            // Because of short-circuiting, the counter only moves when line breaks are wanted.
            // Every twelfth separator then becomes CRLF, and the count restarts.
            const bool lineBreak = bLineBreaks && ++wordsOnLine == 12;
            text += lineBreak ? QStringLiteral("\r\n") : QStringLiteral(" ");
            wordsOnLine = lineBreak ? 0 : wordsOnLine;
        }
        text += QLatin1String(Pick(kWords, rng));
    }
    text.truncate(iLength);
    return text;
}

QString Colleague(int iIndex) {
    // The index is padded to two digits, so 7 gives "clerk07".
    return QStringLiteral("clerk%1").arg(iIndex, 2, 10, QLatin1Char('0'));
}

// A memo to sOwner (and sometimes others) whose file lands near a size drawn evenly on a log
// scale from 300 bytes to 12 KB: most memos are short, a few are long.
clsMemo MakeMemo(const QString& sOwner, const QString& sFrom, std::mt19937& rng) {
    clsMemo memo;
    std::uniform_int_distribution<int> colleague(1, kColleagues);
    // The owner is always the first recipient. The 0 to 3 extra colleagues are drawn
    // independently, so they can repeat.
    QString to = modCommon::CreateUserStringFromUserID(sOwner);
    for (int extra = std::uniform_int_distribution<int>(0, 3)(rng); extra > 0; --extra)
        to += modCommon::CreateUserStringFromUserID(Colleague(colleague(rng)));
    const QString subject = Words(rng, std::uniform_int_distribution<int>(12, 70)(rng), false);
    std::uniform_real_distribution<double> percent(0, 100);
    memo.SetCritical(percent(rng) < 5);
    memo.SetReadReceipt(percent(rng) < 10);
    memo.SetDraft(false);
    memo.SetFrom(sFrom);
    memo.SetToUsers(to);
    memo.SetSubject(subject);

    // The draw is uniform in log space. For example, a draw halfway between ln 300 and ln 12288
    // gives exp of the midpoint, which is sqrt(300 × 12288) = 1920 bytes.
    const double logSize = std::uniform_real_distribution<double>(std::log(300.0), std::log(12288.0))(rng);
    const int target = static_cast<int>(std::exp(logSize));
    // This is the sum of every record except the content's value. The flag values count 4 or 5
    // characters depending on the flag. The Content record is counted with a value of length 0, so
    // one digit of its length is already included.
    const int fixed = RecordBytes(QStringLiteral("Critical"), memo.Critical() ? 4 : 5) +
                      RecordBytes(QStringLiteral("Draft"), 5) + RecordBytes(QStringLiteral("From"), sFrom.size()) +
                      RecordBytes(QStringLiteral("ReadReceipt"), memo.ReadReceipt() ? 4 : 5) +
                      RecordBytes(QStringLiteral("Subject"), subject.size()) +
                      RecordBytes(QStringLiteral("To"), to.size()) + RecordBytes(QStringLiteral("Content"), 0);
    // The content length's own digits are subtracted, and 1 is added back for the digit counted
    // with length 0. For example, target 2000 and fixed 400 give 1600 − 4 + 1 = 1597. Targets
    // smaller than the fixed part still get 10 characters.
    memo.SetContent(Words(rng, std::max(10, target - fixed - Digits(target - fixed) + 1), true));
    return memo;
}

void PinClock(const QDateTime& when) {
    // The lambda captures its own copy of when, so the pinned time outlives the caller's argument.
    modClock::SetNow([when] { return when; });
}

void MakeAccount(const QString& sUserID, const QString& sFullName, const QString& sDateCreated, qint32 lIterations) {
    // The count is set before SetPassword so that the verifier is derived with it, and it is set
    // back to 0 at the end. kSender's account is also made with 0.
    modPassword::SetIterationCountForTests(lIterations);
    clsUser user;
    user.SetUserID(sUserID);
    user.SetFullName(sFullName);
    user.SetTelephoneNumber(QStringLiteral("555-0100"));
    user.SetDateCreated(sDateCreated);
    user.SetPassword(kPassword);
    user.SaveUserInfo();
    clsFolders().SetUpDefaultFolders(sUserID);
    modPassword::SetIterationCountForTests(0);
}

// Memos of mixed ages over 60 days, written into sOwner's default folder sFolder.
void FillFolder(const QString& sOwner, const QString& sFolder, int iMemos, std::mt19937& rng) {
    // The current time is read once, so every age in the folder is measured from the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    std::uniform_int_distribution<int> age(0, kAgeSpanSeconds);
    std::uniform_int_distribution<int> colleague(1, kColleagues);
    for (int i = 0; i < iMemos; ++i) {
        clsMemo memo = MakeMemo(sOwner, Colleague(colleague(rng)), rng);
        // The clock is pinned again before each SaveMemo, so each memo is dated by its own draw of
        // age.
        PinClock(now.addSecs(-age(rng)));
        memo.SaveMemo(sOwner, sFolder);
    }
    // The real clock is restored even when iMemos is 0, so later saves (such as DeliverNewMemos)
    // are dated by the real time.
    modClock::Reset();
}

} // namespace

QString ReaderID(int iMemos) {
    // For example, 5000 gives "reader5000". Equal folder sizes therefore map to the same reader.
    return QStringLiteral("reader") + QString::number(iMemos);
}

void UseStore(const QString& sRoot) {
    // The application object is created only once. Later calls only change its storage directory.
    if (!gobjApp)
        gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(sRoot);
}

void GenerateMemoStore(const QString& sRoot, const std::vector<int>& folderSizes, int iNewMemosKnown) {
    UseStore(sRoot);
    // All folders of this store share one generator, so each folder's content depends on the order
    // of folderSizes.
    std::mt19937 rng(20240611);
    const QString created = QStringLiteral("09:00:00 2/Jan/2023");
    // Only the sender's verifier is checked by the benchmarks; the others need not cost the full count.
    MakeAccount(kSender, QStringLiteral("Sam Sender"), created, 0);
    // kNewMemosUser is filled before the readers, so its memos are drawn from the start of the
    // same sequence.
    MakeAccount(kNewMemosUser, QStringLiteral("Nora Newman"), created, 1000);
    FillFolder(kNewMemosUser, kNewMemosFolder, iNewMemosKnown, rng);
    for (int memos : folderSizes) {
        MakeAccount(ReaderID(memos), QStringLiteral("Rita Reader ") + QString::number(memos), created, 1000);
        FillFolder(ReaderID(memos), kReadMemosFolder, memos, rng);
    }
}

void GenerateProgramStore(const QString& sRoot, const QString& sUserID, int iMemos) {
    UseStore(sRoot);
    std::mt19937 rng(20260101);
    MakeAccount(sUserID, QStringLiteral("Petra Program"), QStringLiteral("09:00:00 2/Jan/2023"), 1000);
    FillFolder(sUserID, kNewMemosFolder, iMemos, rng);
}

void GenerateAccountStore(const QString& sRoot, int iAccounts) {
    UseStore(sRoot);
    std::mt19937 rng(19991207);
    // Creation times are spread over five years of seconds after this start, and each is formatted
    // as the program writes dates.
    const QDateTime start(QDate(2019, 1, 1), QTime(9, 0));
    for (int i = 1; i <= iAccounts; ++i) {
        const QString first = QLatin1String(Pick(kFirstNames, rng));
        const QString last = QLatin1String(Pick(kLastNames, rng));
        // For example, Anna Smith at i = 3 gives "asmith3". The index keeps IDs unique when drawn
        // names repeat.
        const QString userID = first.left(1).toLower() + last.toLower() + QString::number(i);
        const QDateTime created = start.addSecs(std::uniform_int_distribution<int>(0, 5 * 365 * 24 * 3600)(rng));
        // Verifiers of a small count: loading accounts never derives a key, and the program's
        // count would take minutes here.
        MakeAccount(userID, first + ' ' + last, modDateText::FormatDateText(created), 1000);
    }
    modClock::Reset();
}

// Each memo is saved in the sender's sent folder and then copied into the recipient's new folder.
// The clock is not pinned here, so the memos are dated by the current time. The caller's generator
// decides their content.
void DeliverNewMemos(int iCount, std::mt19937& rng) {
    for (int i = 0; i < iCount; ++i) {
        clsMemo memo = MakeMemo(kNewMemosUser, kSender, rng);
        memo.SaveMemo(kSender, kSentMemosFolder);
        memo.CopyMemo(kNewMemosUser, kNewMemosFolder);
    }
}

} // namespace modStoreGenerator
