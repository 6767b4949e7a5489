#pragma once

namespace modCommon {
// Makes the core show its messages, pointer, status screen and dialogs in the program's windows.
void InstallProgramUserInterface();
} // namespace modCommon
