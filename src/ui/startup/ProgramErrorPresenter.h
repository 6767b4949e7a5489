#pragma once

namespace modErrorHandling {
// Installs the program's own presenter of fatal errors.
void InstallProgramErrorPresenter();
} // namespace modErrorHandling
