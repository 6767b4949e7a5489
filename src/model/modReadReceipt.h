#pragma once

class clsMemo;

namespace modReadReceipt {

// Makes the receipt for objOpened (a memo just opened by the current user) and writes it straight into
// its sender's "[New Memos]"; no copy stays with the reader. False, with nothing written, when the
// sender's account or that folder is gone: the receipt cannot be delivered.
bool SendReadReceipt(clsMemo& objOpened, clsMemo& objReceipt);

} // namespace modReadReceipt
