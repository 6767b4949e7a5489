#pragma once

#include <QString>

namespace modCommon {
// The directory the help pages are installed in: the program's own.
QString HelpDirectory();
// Opens the help page in the web browser, or tells the user why not; never fatal.
void ShowHelp(const QString& sHelpFileName);
} // namespace modCommon
