#include "ui/Application.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <exception>

#include "platform/Exception.h"

namespace ombrelux {

TApplication* Application = nullptr;

QString ExceptionMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

QString ErrorDisplayText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ShowException(const std::exception_ptr& error) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), ErrorDisplayText(ExceptionMessage(error)),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowPlainMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KeepPlaceFromNowOn(QWidget* dialog) { dialog->setAttribute(Qt::WA_Moved, true); }

namespace {

// A wheel: tyre, rim and hub in three greys on a transparent ground.
QPixmap WheelPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const double unit = size / 16.0;
    painter.setBrush(QColor(0x00, 0x00, 0x00));
    painter.drawEllipse(QRectF(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit));
    painter.setBrush(QColor(0xC0, 0xC0, 0xC0));
    painter.drawEllipse(QRectF(3 * unit, 3 * unit, 10 * unit, 10 * unit));
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.drawEllipse(QRectF(6 * unit, 6 * unit, 4 * unit, 4 * unit));
    painter.setBrush(QColor(0xFF, 0x00, 0x00));
    painter.drawRect(QRectF(7.5 * unit, 3 * unit, unit, 3 * unit));
    return picture;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    icon.addPixmap(WheelPicture(16));
    icon.addPixmap(WheelPicture(32));
    return icon;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(ApplicationIcon());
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

void TApplication::ShowException(const std::exception_ptr& error) { ombrelux::ShowException(error); }

}  // namespace ombrelux
