#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <stdexcept>

#include "platform/Exception.h"
#include "ui/Application.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

// Throws what it was given when it receives the user event.
class TThrowingObject : public QObject {
public:
    std::function<void()> Throw;

    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) Throw();
        return QObject::event(event);
    }
};

struct TShownError {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

std::shared_ptr<bool> RecordErrorBox(TShownError& shown) {
    return OnNextModal([&shown](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QVERIFY(box != nullptr);
        shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { StopModalAnswers(); }

    void TheApplicationIsTitled() {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Ombrelux"));
        QCOMPARE(Application, qobject_cast<TApplication*>(qApp));
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QGuiApplication::desktopFileName(), QString::fromUtf8(ApplicationId));
    }

    // The desktop entry names the window's X11 class (Qt's is the
    // application name) and the icon by the application id, and hands the
    // program the file it is to open ("Open with").
    void TheDesktopEntryMatchesTheWindow() {
        QSettings entry(QStringLiteral(OMBRELUX_DESKTOP_DIR "/%1.desktop").arg(ApplicationId), QSettings::IniFormat);
        QCOMPARE(entry.status(), QSettings::NoError);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")).toString(), QApplication::applicationName());
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QString::fromUtf8(ApplicationId));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("ombrelux %f"));
    }

    // The desktop icon is built in at 16 and 32 pixels: the wheel's grey hub
    // in the middle, its black tyre at the edge.
    void TheBuiltInIconIsTheDesktopIcon() {
        const QIcon icon = ApplicationIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        const QImage picture = icon.pixmap(32).toImage();
        QCOMPARE(picture.pixelColor(16, 16), QColor(0x80, 0x80, 0x80));
        QCOMPARE(picture.pixelColor(16, 2), QColor(0x00, 0x00, 0x00));
    }

    // An installed program finds its icon in the icon theme; elsewhere the
    // built-in one stands in.
    void TheWindowIconIsTheThemesWhenInstalled() {
        QTemporaryDir themes;
        QVERIFY(QDir(themes.path()).mkpath(QStringLiteral("hicolor/48x48/apps")));
        QFile index(themes.filePath(QStringLiteral("hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QPixmap red(48, 48);
        red.fill(Qt::red);
        const QString installed = themes.filePath(QStringLiteral("hicolor/48x48/apps/%1.png").arg(ApplicationId));
        QVERIFY(red.save(installed));

        // A themed icon follows the theme while it is drawn: both are looked
        // at while their theme is set, and the test's theme comes back after.
        struct TThemeBack {
            QStringList SearchPaths = QIcon::themeSearchPaths();
            QString Name = QIcon::themeName();
            ~TThemeBack() {
                QIcon::setThemeSearchPaths(SearchPaths);
                QIcon::setThemeName(Name);
            }
        } themeBack;
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon themed = WindowIcon();
        QCOMPARE(themed.availableSizes(), QList<QSize>{QSize(48, 48)});
        QCOMPARE(themed.pixmap(48).toImage().pixelColor(24, 24), QColor(Qt::red));

        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QIcon painted = WindowIcon();
        QCOMPARE(painted.availableSizes(), ApplicationIcon().availableSizes());
        QCOMPARE(painted.pixmap(32).toImage(), ApplicationIcon().pixmap(32).toImage());
    }

    // An exception that escapes an event reaches the error display in notify,
    // and the event loop goes on.
    void NotifyShowsWhatEscapesAnEvent_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("conversion error") << 0 << "'x' is not a valid floating point value.";
        QTest::newRow("standard exception") << 1 << "out of range.";
        QTest::newRow("anything else") << 2 << "";
    }

    void NotifyShowsWhatEscapesAnEvent() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TThrowingObject target;
        target.Throw = [kind] {
            if (kind == 0) throw EConvertError("'x' is not a valid floating point value");
            if (kind == 1) throw std::out_of_range("out of range");
            throw 42;
        };
        TShownError shown;
        const auto answered = RecordErrorBox(shown);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);

        QVERIFY(*answered);
        QCOMPARE(shown.Title, QStringLiteral("Ombrelux"));
        QCOMPARE(shown.Text, text);
        QCOMPARE(shown.Icon, QMessageBox::Critical);
        QCOMPARE(shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        bool ranLater = false;
        QTimer::singleShot(0, [&ranLater] { ranLater = true; });
        QTRY_VERIFY(ranLater);
    }

    // A handler connected through Guarded shows its error the same way and
    // leaves its window usable.
    void AGuardedHandlerShowsItsError() {
        QPushButton button(QStringLiteral("Go"));
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&clicks] {
                             ++clicks;
                             throw EConvertError("'' is not a valid floating point value");
                         }));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        TShownError shown;
        auto answered = RecordErrorBox(shown);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(shown.Text, QStringLiteral("'' is not a valid floating point value."));

        answered = RecordErrorBox(shown);
        QTest::keyClick(&button, Qt::Key_Space);
        QVERIFY(*answered);
        QCOMPARE(clicks, 2);
    }
};

OMBRELUX_UI_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
