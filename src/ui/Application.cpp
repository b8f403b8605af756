#include "ui/Application.h"

#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>

#include "form/EditorForm.h"

namespace ombrelux {

TApplication* Application = nullptr;

namespace {

QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The frame a window has or will have: before a window is mapped its frame
// is not known, and the window manager gives it the frame of the program's
// other windows.
QMargins ExpectedFrameOf(const QWidget& window) {
    const QMargins own = FrameOf(window);
    if (!own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible()) continue;
        const QMargins frame = FrameOf(*other);
        if (!frame.isNull()) return frame;
    }
    return {};
}

TRectPx Px(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

void PlaceCentred(QWidget* window, const QRect& area) {
    const QMargins frame = ExpectedFrameOf(*window);
    const QSize whole = window->size().grownBy(frame);
    const QScreen* screen = window->screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : area;
    const TRectPx place = CentredPlace({whole.width(), whole.height()}, Px(area), Px(work));
    // A window's geometry is that of its client area, inside the frame.
    window->setGeometry(QRect(QPoint(place.Left + frame.left(), place.Top + frame.top()), window->size()));
}

// Places its window once more as soon as the window's frame is known: at the
// first exposure of the mapped window, after the window manager framed it.
class TFrameCentring : public QObject {
public:
    TFrameCentring(QWidget* window, const QRect& area) : QObject(window), Window(window), Area(area) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window && event->type() == QEvent::Show && Window->windowHandle() != nullptr)
            Window->windowHandle()->installEventFilter(this);
        const bool framed = event->type() == QEvent::Expose || event->type() == QEvent::Move;
        if (framed && !FrameOf(*Window).isNull()) {
            Window->removeEventFilter(this);
            if (Window->windowHandle() != nullptr) Window->windowHandle()->removeEventFilter(this);
            PlaceCentred(Window, Area);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* Window;
    QRect Area;
};

// The room beside a message box's text: the margins of its layout.
constexpr int MessageBoxMargins = 40;

// A window manager writes the caption in a bold title font beside the window
// icon and up to three buttons, and shortens a caption that has no room.
int CaptionRoom(const QWidget& window) {
    QFont title = window.font();
    title.setBold(true);
    title.setPixelSize(std::max(title.pixelSize(), 13));
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + 120;
}

}  // namespace

void CentreWindowOn(QWidget* window, const QRect& area) {
    PlaceCentred(window, area);
    if (ExpectedFrameOf(*window).isNull()) new TFrameCentring(window, area);
}

namespace {

class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes the width of its text when it is shown: a short
        // text's label is given the width that the caption needs.
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const int needed = CaptionRoom(*this) - MessageBoxMargins;
            const int text = label->fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, label->text()).width();
            if (text < needed) label->setMinimumWidth(needed);
        }
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
        if (const QScreen* screen = owner->screen()) CentreWindowOn(this, screen->availableGeometry());
    }
};

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, std::string_view caption, const QString& text,
                                           QWidget* owner) {
    const bool question = icon == QMessageBox::Question;
    TMessageBox box(icon, Text(caption), text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setAccessibleDescription(text);
    if (question) {
        box.button(QMessageBox::Yes)->setText(Text(ConfirmFormTexts.YesButton));
        box.button(QMessageBox::No)->setText(Text(ConfirmFormTexts.NoButton));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowErrorDisplay(const QString& text, QWidget* owner) {
    ShowMessageBox(QMessageBox::Critical, ApplicationTitle, text, owner);
}

void ShowException(const std::exception_ptr& error) {
    ShowErrorDisplay(QString::fromStdString(ErrorDisplayText(ErrorMessage(error))));
}

void PlaceDialog(QWidget* dialog, TDialogPlacement& placement) {
    // QDialog would centre the dialog itself at every showing.
    dialog->setAttribute(Qt::WA_Moved, true);
    const QWidget* owner = dialog->parentWidget();
    if (owner == nullptr) return;
    const QRect over = owner->frameGeometry();
    const QRect work = owner->screen() != nullptr ? owner->screen()->availableGeometry() : over;
    const QSize size = dialog->frameGeometry().size();
    if (placement.PlaceForShowing({size.width(), size.height()}, Px(over), Px(work))) CentreWindowOn(dialog, over);
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32}) icon.addFile(QStringLiteral(":/icon/%1.png").arg(size));
    return icon;
}

QIcon WindowIcon() { return QIcon::fromTheme(QString::fromUtf8(ApplicationId), ApplicationIcon()); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(Text(ApplicationTitle));
    // The desktop entry's name: a Wayland compositor and the task bar find
    // the entry, and with it the icon, by this id.
    setDesktopFileName(QString::fromUtf8(ApplicationId));
    // Looking the icon up in the icon theme reads the theme's index and each
    // of its folders, as much work as making the whole main window; it is done
    // once the event loop runs, after the window is on the screen, and the
    // built-in icon, the same picture, stands in until then.
    setWindowIcon(ApplicationIcon());
    QMetaObject::invokeMethod(this, [] { setWindowIcon(WindowIcon()); }, Qt::QueuedConnection);
    Application = this;
}

TApplication::~TApplication() { Application = nullptr; }

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

}  // namespace ombrelux
