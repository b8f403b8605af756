/*
 * Runs the copy dialog on one object that is kept between showings. The caller sets CarNames,
 * Start and Check and then executes the dialog; showEvent hands over to FormActivate, which loads
 * that input into the two lists. A click on CopyButton puts the selected pair to Check, and only
 * an accepted pair sets CopyConfirmed before the dialog closes.
 */
#include "ui/Copy.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

#include <algorithm>

#include "form/FormLayout.h"
#include "form/FormTexts.h"
#include "ui/Application.h"
#include "ui/FormFont.h"

namespace ombrelux {

namespace {

// The buddy is used at once, so the constructor makes both lists before their labels.
QLabel* MakeLabel(const QString& caption, const TRectPx& place, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setFont(BoldFormFont());
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    QRect fitted = Place(place);
    // The size hint depends on the font, so the bold font must be set before this measurement.
    fitted.setWidth(CaptionWidth(place, label->sizeHint().width(), CopyCaptionLimit()));
    label->setGeometry(fitted);
    return label;
}

QComboBox* MakeList(const QString& name, const QRect& place, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setGeometry(place);
    return list;
}

QPushButton* MakeButton(const QString& name, const QString& caption, const QRect& place, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Neither button is the dialog's default: Enter in a list presses nothing.
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

}  // namespace

TCopyForm::TCopyForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CopyForm"));
    setWindowTitle(Text(CopyFormTexts.Caption));
    setFont(FormFont());
    setFixedSize(CopyFormLayout.Client.Width, CopyFormLayout.Client.Height);

    FromBox = MakeList(QStringLiteral("FromBox"), Place(CopyFormLayout.FromBox), this);
    ToBox = MakeList(QStringLiteral("ToBox"), Place(CopyFormLayout.ToBox), this);
    Label1 = MakeLabel(Text(CopyFormTexts.Label1), CopyFormLayout.Label1, FromBox, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = MakeLabel(Text(CopyFormTexts.Label2), CopyFormLayout.Label2, ToBox, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CopyButton = MakeButton(QStringLiteral("CopyButton"), Text(CopyFormTexts.CopyButton),
                            Place(CopyFormLayout.CopyButton), this);
    CancelButton = MakeButton(QStringLiteral("CancelButton"), Text(CopyFormTexts.CancelButton),
                              Place(CopyFormLayout.CancelButton), this);

    // Each call puts its second widget straight after its first, so the pairs must follow the
    // chain.
    setTabOrder(FromBox, ToBox);
    setTabOrder(ToBox, CopyButton);
    setTabOrder(CopyButton, CancelButton);

    // If Check throws, Guarded shows the error; the dialog stays open and unconfirmed.
    connect(CopyButton, &QPushButton::clicked, this, Guarded([this] { CopyButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, Guarded([this] { CancelButtonClick(); }));
}

void TCopyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceDialog(this, Placement);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window, and must not reset the user's picks.
    if (!event->spontaneous()) {
        FormActivate();
        FromBox->setFocus(Qt::OtherFocusReason);
    }
}

void TCopyForm::FormActivate() {
    CopyConfirmed = false;
    FromBox->clear();
    FromBox->addItems(CarNames);
    ToBox->clear();
    ToBox->addItems(CarNames);
    // Filling an empty list selects its first entry, so the start positions come after addItems.
    FromBox->setCurrentIndex(Start.Source);
    ToBox->setCurrentIndex(Start.Destination);
}

TCopyChoice TCopyForm::Choice() const { return {FromBox->currentIndex(), ToBox->currentIndex()}; }

void TCopyForm::CopyButtonClick() {
    if (Check && !Check(Choice())) return;
    // close() ends exec() as rejected for either button, so only this flag tells a confirmation
    // from a cancel.
    CopyConfirmed = true;
    close();
}

void TCopyForm::CancelButtonClick() { close(); }

}  // namespace ombrelux
