// The parameter-file reader on arbitrary bytes: it either reads the file, and then what it read
// is written back and reads back the same, or it refuses it as damaged (1010) or empty (1035).
#include "FuzzSupport.h"

#include "store/clsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpFuzzStore(QStringLiteral("fuzz"));
    WriteUserFile(QStringLiteral("Input.KVN"), data, size);
    clsData reader;
    try {
        bool decode = false;
        qint32 count = -1;
        if (!reader.LoadDataFromFile(QStringLiteral("Input"), QStringLiteral("fuzz"), QString(), 0, decode, true,
                                     count))
            Finding("a file left for later although the clock says it is old");
    } catch (const FuzzFatal& e) {
        if (e.Number != 1010 && e.Number != 1035)
            Finding("the reader refused a file with an unexpected error");
        return 0;
    }
    try {
        clsData writer;
        for (const auto& [name, value] : reader.DecodedParameters())
            writer.AddParameter(name, value);
        QString copy = QStringLiteral("Copy");
        writer.SaveDataToFile(copy, QStringLiteral("fuzz"), QString());
        clsData again;
        bool decode = false;
        qint32 count = -1;
        if (!again.LoadDataFromFile(copy, QStringLiteral("fuzz"), QString(), 0, decode, true, count) ||
            again.DecodedParameters() != reader.DecodedParameters())
            Finding("a file written back does not read back the same");
    } catch (const FuzzFatal&) {
        Finding("a file that was read could not be written back and read");
    }
    return 0;
}
