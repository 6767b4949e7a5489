#pragma once

#include <functional>

// Within the store: retries and waits for what a share answers when it is busy with a file held
// open, or refuses a change for a moment. See also clsReading in StoreFiles.h.
namespace modStoreFiles {

// Makes the call (a read of one file or one listing) and again while it answers EIO: an SMB share
// answers so for a file another machine is moving or holds open, for about three seconds. A share
// that has gone answers every file so: five seconds are counted from the first of a run of I/O errors
// that no good answer broke, on every reader at once (see ShareSeemsLost).
int RetriedOnIoError(const std::function<int()>& call);

// Makes a change to a directory (rename, removal) that a share may refuse for a moment.
int ChangedWithReadersStopped(int iDirFd, const std::function<int()>& call);

} // namespace modStoreFiles
