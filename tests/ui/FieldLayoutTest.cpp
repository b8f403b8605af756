// The window's layout table against the field catalogue it is indexed by.

#include <QObject>
#include <QTest>

#include <string>

#include "data/FieldCatalogue.h"
#include "ui/FieldLayout.h"

using namespace ombrelux;

class FieldLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void ClassesAndFiltersAgree() {
        int decimals = 0;
        for (int field = 0; field < ValueFieldCount; ++field) {
            const TValueField& value = ValueFields[static_cast<std::size_t>(field)];
            const TValueFieldLayout& row = ValueFieldLayouts[static_cast<std::size_t>(field)];
            QVERIFY2((value.Class == TFieldClass::Decimal) == (row.KeyFilter == TKeyFilter::Decimal),
                     std::string(value.Name).c_str());
            decimals += value.Class == TFieldClass::Decimal;
        }
        QCOMPARE(decimals, 4);
        QCOMPARE(ValueFieldLayouts[0].MaxLength, 5);
        QCOMPARE(ValueFieldLayouts[1].MaxLength, 4);
    }
};

QTEST_APPLESS_MAIN(FieldLayoutTest)
#include "FieldLayoutTest.moc"
