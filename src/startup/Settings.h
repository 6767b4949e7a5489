#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The user's preferences, read once at start-up and written by the options dialog.
namespace modCommon {

QString GetRegistryEntry(const QString& sKey);
void SetRegistryEntry(const QString& sKey, const QString& sValue);
void GetOptionSettings();

qint16 ValidateFont(const QString& sValue, qint16 iMin, qint16 iMax, qint16 iStep, qint16 iDefault);
qint32 ValidateInterval(const QString& sValue, const std::vector<qint32>& vntList, qint32 lDefault);
bool ValidateOnOff(const QString& sValue, bool bDefault);

// How new memos are announced; an unknown or empty text means the message box.
enum class AnnounceWith { MessageBox, DesktopNotification, Both };
AnnounceWith ValidateAnnounceWith(const QString& sValue);
// The stored form of a choice.
QString AnnounceWithText(AnnounceWith eValue);

} // namespace modCommon

namespace modStartUp {
// Fills the three lists of allowed interval values.
void BuildIntervalLists();
} // namespace modStartUp

extern std::vector<qint32> gvntNewMemoIntervals;
extern std::vector<qint32> gvntTrashIntervals;
extern std::vector<qint32> gvntRefreshUsersIntervals;

extern qint16 giFolderFont;
extern qint16 giMemoListFont;
extern qint16 giMainMemoFont;
extern qint16 giUserFont;
extern qint16 giSubjectFont;
extern qint16 giMessageMemoFont;
extern bool gbMailNotification;
extern bool gbRefreshUsers;
extern qint32 glNewMemoInterval;
extern qint32 glTrashInterval;
extern qint32 glRefreshUsersInterval;
extern modCommon::AnnounceWith geAnnounceNewMemos;
