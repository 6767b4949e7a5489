#pragma once

class QTreeWidget;

namespace modCommon {
// Fills an account list: full name, user ID and telephone number of every account, in the
// collection's order, each row keyed by its user ID.
void LoadUsers(QTreeWidget* lv);
} // namespace modCommon
