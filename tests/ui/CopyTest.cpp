/*
 * Runs the copy dialog modally and checks its layout, its starting selections, the check of a
 * chosen pair and the ways out of it. init gives each test a new dialog with three names and both
 * selections on 0. Since exec blocks until the dialog closes, the clicks and the checks made while
 * it is open are registered with OnNextModal beforehand, and the returned flag proves afterwards
 * that they ran.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "ui/Copy.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

class CopyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TCopyForm> Dialog;
    const QStringList Names{"Bolt Ace Coupe (fordtco)", "Black Dragon 4WD (Blackdragon)", "miller"};

private slots:
    void init() {
        Dialog = std::make_unique<TCopyForm>();
        Dialog->CarNames = Names;
        Dialog->Start = {0, 0};
    }

    void cleanup() {
        // Stops answers still pending before the dialog goes, so that none is left for a later
        // test.
        StopModalAnswers();
        Dialog.reset();
    }

    void TheDialogLooksAsDesigned() {
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Zkopírovat hodnoty"));
        QCOMPARE(Dialog->size(), QSize(218, 130));
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(Dialog->minimumSize(), Dialog->maximumSize());
        QCOMPARE(Dialog->Label1->text(), QStringLiteral("Z:"));
        QCOMPARE(Dialog->Label2->text(), QStringLiteral("Do:"));
        QCOMPARE(Dialog->Label1->buddy(), Dialog->FromBox);
        QCOMPARE(Dialog->Label2->buddy(), Dialog->ToBox);
        QCOMPARE(Dialog->FromBox->geometry(), QRect(8, 24, 200, 21));
        QCOMPARE(Dialog->ToBox->geometry(), QRect(8, 64, 200, 21));
        QCOMPARE(Dialog->CopyButton->geometry(), QRect(27, 96, 75, 25));
        QCOMPARE(Dialog->CancelButton->geometry(), QRect(115, 96, 75, 25));
        // "&&" shows as one ampersand; a single one would mark a shortcut letter.
        QCOMPARE(Dialog->CopyButton->text(), QStringLiteral("Kopíruj && Ulož"));
        QCOMPARE(Dialog->CancelButton->text(), QStringLiteral("Zrušit"));
        QVERIFY(!Dialog->CopyButton->autoDefault() && !Dialog->CancelButton->autoDefault());
        QVERIFY(!Dialog->CopyConfirmed);
    }

    void EveryShowingStartsOnTheFirstCar() {
        // The first round leaves the lists on 2 and 1. The second would start there if showing the
        // dialog did not refill the lists and set them to Start.
        for (int showing = 0; showing < 2; ++showing) {
            const auto answered = OnNextModal([](QWidget* window) {
                auto* dialog = qobject_cast<TCopyForm*>(window);
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->FromBox->count(), 3);
                QCOMPARE(dialog->ToBox->itemText(2), QStringLiteral("miller"));
                QCOMPARE(dialog->FromBox->currentIndex(), 0);
                QCOMPARE(dialog->ToBox->currentIndex(), 0);
                QCOMPARE(dialog->focusWidget(), dialog->FromBox);
                dialog->FromBox->setCurrentIndex(2);
                dialog->ToBox->setCurrentIndex(1);
                QTest::mouseClick(dialog->CopyButton, Qt::LeftButton);
            });
            Dialog->exec();
            QVERIFY(*answered);
            QVERIFY(Dialog->CopyConfirmed);
            QCOMPARE(Dialog->FromBox->currentIndex(), 2);
            QCOMPARE(Dialog->ToBox->currentIndex(), 1);
        }
    }

    // Each Copy click puts the two selections to the check; a refused pair
    // keeps the dialog open and unconfirmed until Cancel.
    void ARefusedPairKeepsTheDialogOpen_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected");
        QTest::newRow("first on both sides") << QStringList{"a", "b"} << 0;
        QTest::newRow("one car") << QStringList{"a"} << 0;
        // An empty combo box has no current item, which Qt reports as -1.
        QTest::newRow("no car") << QStringList{} << -1;
    }

    void ARefusedPairKeepsTheDialogOpen() {
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        Dialog->CarNames = names;
        Dialog->Start = {selected, selected};
        std::vector<TCopyChoice> asked;
        Dialog->Check = [&asked](const TCopyChoice& choice) {
            asked.push_back(choice);
            return false;
        };
        const auto answered = OnNextModal([](QWidget* window) {
            auto* dialog = qobject_cast<TCopyForm*>(window);
            QVERIFY(dialog != nullptr);
            QTest::mouseClick(dialog->CopyButton, Qt::LeftButton);
            // Has to be checked in here: once exec has returned the dialog is hidden either way.
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->CopyConfirmed);
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        });
        Dialog->exec();
        QVERIFY(*answered);
        // Exactly one entry: the Copy click asked once, and Cancel did not ask.
        QVERIFY(asked == (std::vector<TCopyChoice>{{selected, selected}}));
        QVERIFY(!Dialog->CopyConfirmed);
    }

    void TheCloseBoxCancels() {
        const auto answered = OnNextModal([](QWidget* window) {
            auto* dialog = qobject_cast<TCopyForm*>(window);
            QVERIFY(dialog != nullptr);
            // The pair 0 and 1 names two different cars, so it is the closing, not the choice,
            // that leaves the dialog unconfirmed.
            dialog->ToBox->setCurrentIndex(1);
            dialog->close();
        });
        Dialog->exec();
        QVERIFY(*answered);
        QVERIFY(!Dialog->CopyConfirmed);
    }
};

OMBRELUX_UI_TEST_MAIN(CopyTest)
#include "CopyTest.moc"
