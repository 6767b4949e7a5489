#pragma once

#include <QString>

namespace modCommon {
// Where the help page is: in "kelvanote/help" of the XDG data directories (an installed program),
// else in "share/kelvanote/help" beside the program's prefix, else beside the program (a build
// tree); empty when none has it.
QString HelpPagePath(const QString& sHelpFileName);
// Opens the help page in the web browser, or tells the user why not; never fatal.
void ShowHelp(const QString& sHelpFileName);
} // namespace modCommon
