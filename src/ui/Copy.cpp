#include "ui/Copy.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

#include <algorithm>

#include "ui/Application.h"
#include "ui/FormFont.h"

namespace ombrelux {

TCopyForm* CopyForm = nullptr;

namespace {

QLabel* MakeLabel(const QString& caption, const QRect& place, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setFont(BoldFormFont());
    label->setBuddy(buddy);
    QRect fitted = place;
    fitted.setWidth(std::max(place.width(), label->sizeHint().width()));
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
    setWindowTitle(QStringLiteral("Zkopírovat hodnoty"));
    setFont(FormFont());
    setFixedSize(218, 130);

    FromBox = MakeList(QStringLiteral("FromBox"), {8, 24, 200, 21}, this);
    ToBox = MakeList(QStringLiteral("ToBox"), {8, 64, 200, 21}, this);
    Label1 = MakeLabel(QStringLiteral("Z:"), {8, 8, 32, 13}, FromBox, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = MakeLabel(QStringLiteral("Do:"), {8, 48, 20, 13}, ToBox, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // "&&" shows one ampersand and marks no access key.
    CopyButton = MakeButton(QStringLiteral("CopyButton"), QStringLiteral("Kopíruj && Ulož"), {27, 96, 75, 25}, this);
    CancelButton = MakeButton(QStringLiteral("CancelButton"), QStringLiteral("Zrušit"), {115, 96, 75, 25}, this);

    setTabOrder(FromBox, ToBox);
    setTabOrder(ToBox, CopyButton);
    setTabOrder(CopyButton, CancelButton);

    connect(CopyButton, &QPushButton::clicked, this, Guarded([this] { CopyButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, Guarded([this] { CancelButtonClick(); }));
}

void TCopyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepPlaceFromNowOn(this);
    if (!event->spontaneous()) {
        FormActivate();
        FromBox->setFocus(Qt::OtherFocusReason);
    }
}

void TCopyForm::FormActivate() {
    CopyConfirmed = false;
    QStringList names;
    if (CarNames != nullptr) {
        for (int row = 0; row < CarNames->rowCount(); ++row) names.push_back(CarNames->index(row, 0).data().toString());
    }
    FromBox->clear();
    FromBox->addItems(names);
    ToBox->clear();
    ToBox->addItems(names);
    FromBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
    ToBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void TCopyForm::CopyButtonClick() {
    if (FromBox->currentIndex() == ToBox->currentIndex()) {
        ShowPlainMessage(this, QStringLiteral("Can not copy information to the same car"));
        return;
    }
    CopyConfirmed = true;
    close();
}

void TCopyForm::CancelButtonClick() { close(); }

}  // namespace ombrelux
