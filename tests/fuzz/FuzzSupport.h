#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

// A fatal error of the program, caught by a fuzz target instead of ending the process.
struct FuzzFatal {
    long Number;
    QString Message; // names the file it stopped at
};

// A store in a temporary directory with one user, the presenter throwing FuzzFatal, and the
// clock an hour ahead, so that no file counts as still being written.
void SetUpFuzzStore(const QString& sUserID);
// Writes the input as a file of the user directory (relative path).
void WriteUserFile(const QString& sRelative, const uint8_t* data, size_t size);

// Ends the run as a finding: the sanitizers and libFuzzer report it with the input.
[[noreturn]] inline void Finding(const char* what) {
    __builtin_printf("finding: %s\n", what);
    std::abort();
}
