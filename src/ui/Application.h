#pragma once

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QRect>
#include <QString>

#include <exception>
#include <string_view>
#include <utility>

#include "form/FormLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"

namespace ombrelux {

// A UTF-8 text of the windows (FormTexts) as Qt holds it.
inline QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
// A place of the windows' layout (FormLayout).
inline QRect Place(const TRectPx& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }

// The editor's message boxes, modal over `owner`, captioned `caption`: `text`
// as plain text, which assistive technology reads as the box's description,
// with Yes (Enter) and No (Escape, the close box) for the question icon, else
// OK. Centred on the screen, and wide enough that a window manager need not
// shorten the caption. The button that closed the box.
QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, std::string_view caption, const QString& text,
                                           QWidget* owner);
// The application error display: the stop icon, captioned "Ombrelux", owned
// by `owner` (by default the window the user is in).
void ShowErrorDisplay(const QString& text, QWidget* owner = QApplication::activeWindow());
// The error display of a caught exception: its message by the full stop rule
// (ErrorDisplayText).
void ShowException(const std::exception_ptr& error);

// Places the top-level `window` centred on `area`, its frame included, and
// inside the work area of its screen (CentredPlace). An X11 window manager
// adds the frame only once the window is mapped: the window is then placed
// once more, with the frame it got.
void CentreWindowOn(QWidget* window, const QRect& area);

// Places a dialog about to be shown as `placement` says: over its parent the
// first time, where it was left afterwards. Called from its showEvent.
void PlaceDialog(QWidget* dialog, TDialogPlacement& placement);

// The application's id (reverse DNS): the name of its desktop entry, its
// AppStream id and its icon's name in the icon theme.
inline constexpr const char* ApplicationId = OMBRELUX_APP_ID;

// The program's icon, built into the program: the desktop icon drawn at 16
// and 32 pixels.
QIcon ApplicationIcon();

// The window icon: the icon theme's ApplicationId icon, which an installed
// program has, else ApplicationIcon().
QIcon WindowIcon();

// The application object. Whatever escapes the handling of an event reaches
// the error display here, and the event loop goes on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// The one application object while it exists, else nullptr.
extern TApplication* Application;

// Wraps a handler for a signal connection. Qt Widgets is built without
// exception support, so an exception must not unwind through its frames
// (their destructors would not run): the connection stops it where the
// handler returns and hands it to the error display, exactly as an event
// that fails inside notify.
template <typename Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (...) {
            ShowException(std::current_exception());
        }
    };
}

}  // namespace ombrelux
