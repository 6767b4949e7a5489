#include <QTest>
class tst_fileops : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_fileops)
#include "tst_fileops.moc"
