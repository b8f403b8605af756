#include "ui/About.h"

#include <QKeyEvent>
#include <QLabel>

#include "ui/Application.h"
#include "ui/FormFont.h"

namespace ombrelux {

TAboutForm* AboutForm = nullptr;

namespace {

struct TStaticText {
    int Number;
    QRect Place;
    bool AutoSize;
    bool Bold;
    const char* Text;
};

// Top to bottom; the credit lines are our own.
constexpr TStaticText Texts[] = {
    {1, {42, 8, 131, 17}, false, true, "Ombrelux"},
    {6, {64, 24, 81, 17}, true, false, "Version 0.0.0.9 cz"},
    {2, {16, 48, 193, 17}, false, false, "Written by the Ombrelux authors"},
    {3, {16, 64, 97, 17}, true, false, "Special Thanks To:"},
    {4, {24, 80, 26, 17}, true, false, "Our testers"},
    {5, {24, 96, 153, 17}, true, false, "Everyone who shares car settings"},
    {7, {24, 120, 153, 17}, true, false, "Qt edition by the Ombrelux authors"},
    {8, {24, 140, 153, 17}, true, false, "Czech texts by the translators"},
    {9, {24, 160, 153, 17}, true, false, "Czech edition for every player"},
};

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Info"));
    setFont(FormFont());
    setFixedSize(215, 187);

    for (const TStaticText& text : Texts) {
        auto* label = new QLabel(QString::fromUtf8(text.Text), this);
        label->setObjectName(QStringLiteral("StaticText%1").arg(text.Number));
        if (text.Bold) label->setFont(BoldFormFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        QRect place = text.Place;
        if (text.AutoSize) place.setSize(label->sizeHint());
        label->setGeometry(place);
        StaticTexts[text.Number - 1] = label;
    }
}

void TAboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepPlaceFromNowOn(this);
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ombrelux
