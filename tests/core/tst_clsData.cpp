#include <QTest>
class tst_clsData : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_clsData)
#include "tst_clsData.moc"
