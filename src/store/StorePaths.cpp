#include "store/StorePaths.h"

#include "store/DefaultFolders.h"
#include "store/StoreChecks.h"

namespace modStorePaths {

bool ParseUserDirectoryName(const QString& sName, QString& sUserID) {
    if (sName.size() <= kValidationText.size() || !sName.startsWith(kValidationText))
        return false;
    // The ID part builds paths: only a plain name is one of ours.
    sUserID = sName.mid(kValidationText.size());
    return modCommon::IsPlainName(sUserID);
}

bool ParseFolderDirectoryName(const QString& sName, QString& sFolderName, qint32& lOrderNo) {
    QString rest;
    if (!ParseUserDirectoryName(sName, rest))
        return false;
    qsizetype i = 0;
    while (i < rest.size() && rest[i].isDigit() && rest[i].unicode() < 128)
        ++i;
    const QString digits = rest.left(i);
    bool ok = false;
    const qint32 number = digits.toInt(&ok);
    // Order numbers are positive and written without leading zeros; any other spelling is not ours.
    if (!ok || number <= 0 || digits.startsWith('0') || i >= rest.size() || rest[i] != '-' || i + 1 >= rest.size())
        return false;
    lOrderNo = number;
    sFolderName = rest.mid(i + 1);
    return modCommon::IsPlainName(sFolderName);
}

bool IsDefaultFolderDirectoryName(const QString& sName) {
    for (const QString& folder : kDefaultFolderNames)
        if (sName == kValidationText + folder)
            return true;
    return false;
}

QString TakeOffFileExt(const QString& sFileName) {
    // A name too short to carry an extension is kept whole, so that it is reported, not lost.
    return sFileName.size() > kFileExt.size() ? sFileName.left(sFileName.size() - kFileExt.size()) : sFileName;
}

} // namespace modStorePaths
