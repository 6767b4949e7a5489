#include <QTest>
class tst_listings : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_listings)
#include "tst_listings.moc"
