#include "store/ParamFile.h"
#include "store/Scrambler.h"

#include <QTest>

namespace {
using Parameters = std::vector<std::pair<QString, QString>>;

// A file made line by line from plain lines, each scrambled as a whole as the program writes it.
QByteArray FileOf(const QList<QByteArray>& plainLines) {
    QByteArray bytes;
    for (const QByteArray& line : plainLines)
        bytes += modCommon::EnOrDeCode(line) + "\r\n";
    return bytes;
}

modParamFile::Outcome ParseAll(const QByteArray& bytes, Parameters& read, bool bContentMayWait = false) {
    QByteArray plain;
    std::vector<modParamFile::RawParameter> raw;
    bool decode = true;
    const auto outcome = modParamFile::Parse(bytes, plain, raw, bContentMayWait, decode);
    read.clear();
    for (const auto& p : raw)
        read.emplace_back(QString::fromLatin1(p.Name), QString::fromLatin1(p.Value));
    return outcome;
}
} // namespace

class tst_ParamFile : public QObject {
    Q_OBJECT
private slots:
    // What is written reads back the same, including values that hold line ends or brackets.
    void writtenReadsBack() {
        const Parameters written{{"From", "alice"},
                                 {"Subject", "a [bracket] and \r\n a line end"},
                                 {"Empty", ""},
                                 {"Content", "line 1\r\nline 2\r\n"}};
        const auto bytes = modParamFile::Write(written);
        QVERIFY(bytes);
        Parameters read;
        QCOMPARE(ParseAll(*bytes, read), modParamFile::Outcome::Complete);
        QCOMPARE(read, written);
    }

    // A character the code page cannot hold is refused, never replaced.
    void unencodableIsRefused() {
        QVERIFY(!modParamFile::Write({{"Subject", QStringLiteral("\u0100")}}));
        QVERIFY(!modParamFile::Write({{QStringLiteral("\u0100"), "x"}}));
    }

    // A file cut anywhere but between two parameters reads as cut short, never as complete.
    void everyCutIsCutShort() {
        const QByteArray first = *modParamFile::Write({{"A", "one"}});
        const QByteArray bytes = first + *modParamFile::Write({{"B", "two"}});
        Parameters read;
        for (qsizetype at = 1; at < bytes.size(); ++at)
            if (at != first.size())
                QVERIFY2(ParseAll(bytes.left(at), read) == modParamFile::Outcome::CutShort,
                         qPrintable(QString::number(at)));
        QCOMPARE(ParseAll(first, read), modParamFile::Outcome::Complete);
        QCOMPARE(read, (Parameters{{"A", "one"}}));
        QCOMPARE(ParseAll(QByteArray(), read), modParamFile::Outcome::Complete);
        QVERIFY(read.empty());
    }

    void malformed_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("no name frame") << QList<QByteArray>{"[Name=A]", "[ParameterLength=1]", "x"};
        QTest::newRow("name without bracket") << QList<QByteArray>{"[ParameterName=A", "[ParameterLength=1]", "x"};
        QTest::newRow("no length frame") << QList<QByteArray>{"[ParameterName=A]", "[Length=1]", "x"};
        QTest::newRow("empty length") << QList<QByteArray>{"[ParameterName=A]", "[ParameterLength=]", "x"};
        QTest::newRow("signed length") << QList<QByteArray>{"[ParameterName=A]", "[ParameterLength=+1]", "x"};
        QTest::newRow("length with a blank") << QList<QByteArray>{"[ParameterName=A]", "[ParameterLength=1 ]", "x"};
        QTest::newRow("length too large for a number")
            << QList<QByteArray>{"[ParameterName=A]", "[ParameterLength=99999999999999999999]", "x"};
    }
    void malformed() {
        QFETCH(QList<QByteArray>, lines);
        Parameters read;
        QCOMPARE(ParseAll(FileOf(lines), read), modParamFile::Outcome::Malformed);
    }

    // A memo's content may be left for later: reading stops at it and says the rest is not decoded.
    void contentMayWait() {
        const QByteArray bytes = *modParamFile::Write({{"From", "alice"}, {"Content", "body"}, {"After", "x"}});
        QByteArray plain;
        std::vector<modParamFile::RawParameter> raw;
        bool decode = true;
        QCOMPARE(modParamFile::Parse(bytes, plain, raw, true, decode), modParamFile::Outcome::Complete);
        QVERIFY(!decode);
        QCOMPARE(raw.size(), size_t(2));
        QCOMPARE(raw[1].Name, QByteArrayView("Content"));
        QVERIFY(raw[1].Value.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ParamFile)
#include "tst_paramfile.moc"
