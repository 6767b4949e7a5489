// The recipients-list parser on arbitrary text: it always ends and never reads past the text, and
// a list made of user IDs parses back into exactly those IDs.
#include "FuzzSupport.h"

#include "model/RecipientsList.h"
#include "model/clsMemo.h"
#include "common/Codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QString text = modCodepage::Decode(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (data[0] % 2 == 0) {
        // Any text as it might stand in a memo file.
        clsMemo memo;
        memo.SetToUsers(text);
        qsizetype count = 0;
        qsizetype length = 0;
        for (QString id = memo.GetFirstUserID(); !id.isEmpty(); id = memo.GetNextUserID()) {
            if (++count > text.size())
                Finding("more recipients than characters");
            length += id.size();
        }
        if (length > text.size())
            Finding("recipients longer than the list");
        (void)memo.ToUsersExpanded();
        return 0;
    }
    // User IDs separated by NUL: encoded and parsed back.
    QStringList ids = text.split(QChar(0), Qt::SkipEmptyParts);
    QString list;
    for (const QString& id : ids)
        list += modCommon::CreateUserStringFromUserID(id);
    if (modCommon::ParseUserString(list) != ids)
        Finding("a recipients list does not parse back into its user IDs");
    return 0;
}
