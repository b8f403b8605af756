// The window's layout table against the field catalogue it is indexed by.

#include <QObject>
#include <QTest>

#include <string>

#include "data/FieldCatalogue.h"
#include "form/FieldLayout.h"

using namespace ombrelux;

class FieldLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void MaxLengths() {
        QCOMPARE(ValueFieldLayouts[0].MaxLength, 5);
        QCOMPARE(ValueFieldLayouts[1].MaxLength, 4);
    }
};

QTEST_APPLESS_MAIN(FieldLayoutTest)
#include "FieldLayoutTest.moc"
