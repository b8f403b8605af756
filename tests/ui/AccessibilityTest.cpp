// The windows as a screen reader finds them: through AT-SPI, read by
// ReadAccessibleTree.py from outside the process while the test's event loop
// answers. Runs under AtSpiSession.sh (Xvfb, xcb, a D-Bus session with its
// accessibility bus).

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <utility>
#include <vector>

#include "data/FieldCaptions.h"
#include "data/Messages.h"
#include "form/FormTexts.h"
#include "ui/Copy.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

// One accessible object as AT-SPI gives it. Qt names a list on Linux by its
// current item; a screen reader names it by the labels of its labelled-by
// relation.
struct TAccessible {
    QString Window, Role, Name, Description;
    QStringList States, Labels;

    bool Has(const char* state) const { return States.contains(QLatin1String(state)); }
};

// Every accessible object of this process's windows, read while the event
// loop runs, so that the process answers the reader's calls as they come.
std::vector<TAccessible> ReadTree() {
    QProcess reader;
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    reader.start(QStringLiteral(OMBRELUX_PYTHON),
                 {QStringLiteral(OMBRELUX_TREE_READER), QString::number(QCoreApplication::applicationPid()),
                  QStringLiteral("10")});
    loop.exec();
    QString failure;
    if (reader.state() != QProcess::NotRunning) {
        failure = QStringLiteral("the reader did not end");
        reader.kill();
        reader.waitForFinished();
    } else if (reader.error() == QProcess::FailedToStart) {
        failure = QStringLiteral(OMBRELUX_PYTHON " did not start: ") + reader.errorString();
    } else if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        failure = QStringLiteral("the reader ended with %1: %2")
                      .arg(reader.exitStatus() == QProcess::NormalExit ? QString::number(reader.exitCode())
                                                                        : QStringLiteral("a crash"),
                           QString::fromUtf8(reader.readAllStandardError()));
    }
    std::vector<TAccessible> tree;
    if (!failure.isEmpty()) {
        QTest::qFail(qPrintable("the accessibility tree could not be read: " + failure), __FILE__, __LINE__);
        return tree;
    }
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QStringList states;
        for (const QJsonValue state : object[QStringLiteral("states")].toArray()) states << state.toString();
        QStringList labels;
        for (const QJsonValue label : object[QStringLiteral("labels")].toArray()) labels << label.toString();
        tree.push_back({object[QStringLiteral("window")].toString(), object[QStringLiteral("role")].toString(),
                        object[QStringLiteral("name")].toString(), object[QStringLiteral("description")].toString(),
                        states, labels});
    }
    return tree;
}

// How an object is looked for: by its name or by its one label.
enum class TBy { Name, Label };

// The objects of `window` with `role` and the name or the one label `title`.
std::vector<TAccessible> Find(const std::vector<TAccessible>& tree, const QString& window, const QString& role,
                              const QString& title, TBy by = TBy::Name) {
    std::vector<TAccessible> found;
    for (const TAccessible& accessible : tree)
        if (accessible.Window == window && accessible.Role == role &&
            (by == TBy::Name ? accessible.Name == title : accessible.Labels == QStringList{title}))
            found.push_back(accessible);
    return found;
}

// As Find, for the one object there must be; the test fails when there is
// not exactly one.
TAccessible One(const std::vector<TAccessible>& tree, const QString& window, const QString& role,
                const QString& title, TBy by = TBy::Name) {
    const std::vector<TAccessible> found = Find(tree, window, role, title, by);
    if (found.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 objects with role '%2' and %3 '%4' in '%5'")
                                    .arg(found.size())
                                    .arg(role, by == TBy::Name ? "name" : "label", title, window)),
                     __FILE__, __LINE__);
        return {};
    }
    return found.front();
}

const QString MainWindow = Text(MainFormTexts.Caption);

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorWindows> Windows;
    TTestMainForm* Form = nullptr;
    std::unique_ptr<TTempDir> Folder;

private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "the AT-SPI bridge needs the xcb platform: run the test under tests/ui/AtSpiSession.sh");
    }

    void init() {
        Folder = std::make_unique<TTempDir>();
        const std::string cars = Folder->File("cars.bin");
        SampleCars(4).Save(cars);
        Windows = CreateTestForms();
        Form = TestMainForm(*Windows);
        // Without a window manager nothing gives the window the keyboard.
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
        Form->OpenAnswers.push_back(QString::fromStdString(cars));
        Form->OpenMenu->trigger();
        QCOMPARE(Form->CarNameBox->count(), 4);
    }

    void cleanup() {
        StopModalAnswers();
        Windows.reset();
        Folder.reset();
    }

    void TheControlsAreNamedAndDescribed() {
        const std::vector<TAccessible> tree = ReadTree();

        const TAccessible list = One(tree, MainWindow, "combo box", Text(MainFormTexts.CarNameBoxName), TBy::Label);
        QCOMPARE(list.Description, Text(MainFormTexts.CarNameBoxHint));
        QVERIFY(list.Has("enabled"));
        for (int field = 0; field < ValueFieldCount; ++field) {
            const TAccessible edit = One(tree, MainWindow, "text", Text(FieldCaption(field)));
            QCOMPARE(edit.Description, Text(ValueEditHints[static_cast<std::size_t>(field)]));
            QVERIFY2(edit.Has("enabled"), qPrintable(edit.Name));
        }
        for (int field : {RWDField, FWDField}) {
            const TAccessible box = One(tree, MainWindow, "check box", Text(FieldCaption(field)));
            QCOMPARE(box.Description, Text(FlagHints[static_cast<std::size_t>(field - ValueFieldCount)]));
            QVERIFY2(box.Has("enabled"), qPrintable(box.Name));
        }
    }

    // The load gives the car list the keyboard, and nothing else has it.
    void TheCarListHasTheFocusAfterALoad() {
        const std::vector<TAccessible> tree = ReadTree();
        QStringList focused;
        for (const TAccessible& accessible : tree)
            if (accessible.Has("focused")) focused << accessible.Role + ":" + accessible.Labels.join(',');
        QCOMPARE(focused, QStringList{"combo box:Auto"});
    }

    // The sample car drives the rear wheels only; each box turns, and the
    // reader sees both states.
    void TheCheckBoxesShowTheirState() {
        const auto checked = [](const std::vector<TAccessible>& tree) {
            return std::pair{One(tree, MainWindow, "check box", Text(FieldCaption(RWDField))).Has("checked"),
                             One(tree, MainWindow, "check box", Text(FieldCaption(FWDField))).Has("checked")};
        };
        QCOMPARE(checked(ReadTree()), std::pair(true, false));
        Form->CheckBoxRWDonoff->click();
        Form->CheckBoxFWDonoff->click();
        QCOMPARE(checked(ReadTree()), std::pair(false, true));
    }

    void TheCopyListsAreNamedByTheirLabels() {
        std::vector<TAccessible> tree;
        const auto answered = OnNextModal([this, &tree](QWidget* window) {
            QCOMPARE(window, Form->CopyForm);
            tree = ReadTree();
            Form->CopyForm->CancelButton->click();
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);
        QVERIFY(*answered);

        const QString dialog = Text(CopyFormTexts.Caption);
        const TAccessible from = One(tree, dialog, "combo box", Text(CopyFormTexts.Label1), TBy::Label);
        const TAccessible to = One(tree, dialog, "combo box", Text(CopyFormTexts.Label2), TBy::Label);
        QVERIFY(from.Has("enabled") && to.Has("enabled"));
    }

    // The real backup question, answered No; the message that follows is
    // closed by OnNextModal.
    void TheBackupQuestionIsReadOut() {
        Form->RealDialogs = true;
        TypeInto(Form->Edits[0], "1300");
        std::vector<TAccessible> tree;
        const auto answered = OnNextModal([&tree](QWidget* window) {
            QVERIFY(qobject_cast<QMessageBox*>(window) != nullptr);
            tree = ReadTree();
            OnNextModal([](QWidget*) {}, window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QVERIFY(*answered);

        const QString caption = Text(ConfirmFormTexts.Caption);
        const QString question =
            QString::fromStdString(BackupQuestion(Folder->File("cars.bin"), Folder->File("cars.bak")));
        // Qt 6.4 makes a message box an alert; a plain dialog would do as well.
        std::vector<TAccessible> boxes;
        for (const char* role : {"alert", "dialog"})
            for (const TAccessible& box : Find(tree, caption, role, caption)) boxes.push_back(box);
        QCOMPARE(boxes.size(), std::size_t{1});
        // The description is what a screen reader says as the box opens.
        QCOMPARE(boxes.front().Description, question);
        QCOMPARE(Find(tree, caption, "label", question).size(), std::size_t{1});
    }
};

OMBRELUX_UI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
