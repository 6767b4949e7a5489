/*
 * Keeps the user's preferences in an INI file in the user's scope, under the group "Settings", and
 * turns the stored text into the globals below. GetOptionSettings reads each key through
 * GetRegistryEntry and passes the text to a validator, which returns a default whenever the text
 * is unacceptable, so a missing or damaged file still gives a full set of values. An interval is
 * accepted only when it is in one of the lists that BuildIntervalLists fills. BuildIntervalLists
 * must therefore run before GetOptionSettings; with empty lists every interval falls back to its
 * default.
 */
#include "startup/Settings.h"

#include "common/modErrorHandling.h"

#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The allowed values for the three intervals; they stay empty until modStartUp::BuildIntervalLists
// runs.
std::vector<qint32> gvntNewMemoIntervals;
std::vector<qint32> gvntTrashIntervals;
std::vector<qint32> gvntRefreshUsersIntervals;

// These initial values match the defaults GetOptionSettings passes, so the globals read the same
// before and after a run on an empty settings file.
qint16 giFolderFont = 10;
qint16 giMemoListFont = 8;
qint16 giMainMemoFont = 8;
qint16 giUserFont = 10;
qint16 giSubjectFont = 10;
qint16 giMessageMemoFont = 10;
bool gbMailNotification = true;
bool gbRefreshUsers = true;
qint32 glNewMemoInterval = 10;
qint32 glTrashInterval = 7;
qint32 glRefreshUsersInterval = 60;
modCommon::AnnounceWith geAnnounceNewMemos = modCommon::AnnounceWith::MessageBox;

namespace {

// Each call opens its own QSettings object, and every key is read and written inside the
// "Settings" group.
std::unique_ptr<QSettings> OpenSettings() {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvanote"),
                                                QStringLiteral("Kelvanote"));
    settings->beginGroup(QStringLiteral("Settings"));
    return settings;
}

// A number in decimal notation, rounded half to even; nothing when the text is no such number or
// the result lies outside [lMin, lMax].
std::optional<qint64> RoundedNumber(const QString& sValue, qint64 lMin, qint64 lMax) {
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!decimal.match(sValue).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = sValue.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // For example "10.5" gives 10, "11.5" gives 12 and "-0.5" gives 0.
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    // The range check comes before the cast, so for the qint16 and qint32 bounds used here the
    // cast cannot overflow.
    if (rounded < double(lMin) || rounded > double(lMax))
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

} // namespace

namespace modCommon {

// A key that is not present gives an empty string.
QString GetRegistryEntry(const QString& sKey) {
    auto settings = OpenSettings();
    if (settings->status() == QSettings::AccessError)
        modErrorHandling::HandleFailure(EACCES, QStringLiteral("modCommon:GetRegistryEntry Method"),
                                        QStringLiteral("The settings file cannot be read: ") + settings->fileName());
    return settings->value(sKey).toString();
}

// The status is checked only after sync, because only then has the write to the file been
// attempted.
void SetRegistryEntry(const QString& sKey, const QString& sValue) {
    auto settings = OpenSettings();
    settings->setValue(sKey, sValue);
    // The program may end right after this call, so the value must be on disk now.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        modErrorHandling::HandleFailure(EACCES, QStringLiteral("modCommon:SetRegistryEntry Method"),
                                        QStringLiteral("The settings file cannot be written: ") + settings->fileName());
}

void GetOptionSettings() {
    // Every font must lie between 8 and 16 on a grid that starts at 8. With step 2 the allowed
    // sizes are 8, 10, 12, 14 and 16; with step 1 every size from 8 to 16 is allowed.
    auto font = [](const char* key, qint16 step, qint16 def) {
        return ValidateFont(GetRegistryEntry(QLatin1String(key)), 8, 16, step, def);
    };
    giFolderFont = font("Folder Font", 2, 10);
    giMemoListFont = font("Memo List Font", 1, 8);
    giMainMemoFont = font("Main Memo Font", 2, 8);
    giUserFont = font("User Font", 2, 10);
    giSubjectFont = font("Subject Font", 2, 10);
    giMessageMemoFont = font("Message Memo Font", 2, 10);
    gbMailNotification = ValidateOnOff(GetRegistryEntry(QStringLiteral("Mail Notification")), true);
    gbRefreshUsers = ValidateOnOff(GetRegistryEntry(QStringLiteral("Refresh Users")), true);
    glNewMemoInterval =
        ValidateInterval(GetRegistryEntry(QStringLiteral("New Memo Interval")), gvntNewMemoIntervals, 10);
    glTrashInterval = ValidateInterval(GetRegistryEntry(QStringLiteral("Trash Interval")), gvntTrashIntervals, 7);
    glRefreshUsersInterval =
        ValidateInterval(GetRegistryEntry(QStringLiteral("Refresh Users Interval")), gvntRefreshUsersIntervals, 60);
    // This one takes no default: any unrecognised text means the message box.
    geAnnounceNewMemos = ValidateAnnounceWith(GetRegistryEntry(QStringLiteral("Announce New Memos")));
}

// Walks the grid iMin, iMin+iStep, … up to iMax and returns the grid value that equals the rounded
// number. For example, with 8, 16 and step 2, "13.5" rounds to 14 and is accepted, while "11" is
// not on the grid and gives iDefault. The iStep guard keeps the loop from running forever, and the
// loop counter is qint64 so adding the step cannot overflow.
qint16 ValidateFont(const QString& sValue, qint16 iMin, qint16 iMax, qint16 iStep, qint16 iDefault) {
    const auto value = RoundedNumber(sValue, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!value || iStep <= 0)
        return iDefault;
    for (qint64 size = iMin; size <= iMax; size += iStep)
        if (size == *value)
            return static_cast<qint16>(size);
    return iDefault;
}

// Only exact members of vntList are accepted, after rounding. For example "9.5" becomes 10, which
// the new-memo list contains. An empty list always gives lDefault.
qint32 ValidateInterval(const QString& sValue, const std::vector<qint32>& vntList, qint32 lDefault) {
    const auto value = RoundedNumber(sValue, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (value && std::find(vntList.begin(), vntList.end(), *value) != vntList.end())
        return static_cast<qint32>(*value);
    return lDefault;
}

// Case-insensitive but not trimmed: " yes" and the empty string both give bDefault.
bool ValidateOnOff(const QString& sValue, bool bDefault) {
    const QString upper = sValue.toUpper();
    if (upper == QLatin1String("YES"))
        return true;
    if (upper == QLatin1String("NO"))
        return false;
    return bDefault;
}

namespace {
// The stored forms, by choice.
const QLatin1String kAnnounceTexts[] = {QLatin1String("MESSAGE BOX"), QLatin1String("NOTIFICATION"),
                                        QLatin1String("BOTH")};
} // namespace

// Trimmed and case-insensitive. MessageBox is left out of the loop because it is the fallback
// anyway. The index into kAnnounceTexts is the enumerator's value, so the enum and the array must
// stay in the same order.
AnnounceWith ValidateAnnounceWith(const QString& sValue) {
    const QString upper = sValue.trimmed().toUpper();
    for (AnnounceWith value : {AnnounceWith::DesktopNotification, AnnounceWith::Both})
        if (upper == kAnnounceTexts[static_cast<int>(value)])
            return value;
    return AnnounceWith::MessageBox;
}

// eValue must be one of the three enumerators, because it is used directly as an array index.
QString AnnounceWithText(AnnounceWith eValue) {
    return kAnnounceTexts[static_cast<int>(eValue)];
}

} // namespace modCommon

namespace modStartUp {

void BuildIntervalLists() {
    gvntNewMemoIntervals = {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 40, 50, 60, 90, 120, 180, 240, 480, 960};
    gvntTrashIntervals = {1, 2, 3, 4, 5, 6, 7, 14, 21, 28, 30, 60, 90, 120, 180, 270, 360};
    // Refreshing the users allows the same intervals as looking for new memos.
    gvntRefreshUsersIntervals = gvntNewMemoIntervals;
}

} // namespace modStartUp
