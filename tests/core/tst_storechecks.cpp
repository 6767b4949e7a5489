#include <QTest>
class tst_storechecks : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_storechecks)
#include "tst_storechecks.moc"
