#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// What the machine needs at the least for the same work on the same files: plain readdir, open,
// read and close, or one PBKDF2 call. Directory paths end with "/".
namespace modFloor {

// Lists the directory and reads every regular file in it; returns the bytes read. pNames, when
// given, receives the names of the files read, in listing order.
long long ReadEveryFile(const std::string& sDir, std::vector<std::string>* pNames = nullptr);
// Lists the store root and reads every account file; returns the bytes read.
long long ReadEveryAccount(const std::string& sRoot);
// Lists the directory and reads the files whose names (without ".KVN") are not in known; returns
// how many were read.
int ReadNewFiles(const std::string& sDir, const std::unordered_set<std::string>& known);
// Lists every directory, then reads the first iFiles regular files in listing order (the
// directories taken in turn); returns the bytes read.
long long ListAllReadFirst(const std::vector<std::string>& dirs, size_t iFiles);
// The total size of the regular files of the directory.
long long TotalFileSize(const std::string& sDir);
// One PKCS5_PBKDF2_HMAC call with SHA-256 and a 32-byte key; false when OpenSSL fails.
bool DeriveKey(const std::string& sPassword, const std::string& sSalt, int iIterations, std::string& sKey);

} // namespace modFloor
