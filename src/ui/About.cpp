/*
 * Builds a dialog of fixed size from the form's layout and text tables, with one label for each
 * layout entry. The constructor does all the building; showEvent only positions the window, and
 * keyPressEvent filters the keys.
 */
#include "ui/About.h"

#include <QKeyEvent>
#include <QLabel>

#include "form/FormLayout.h"
#include "form/FormTexts.h"
#include "ui/Application.h"
#include "ui/FormFont.h"

namespace ombrelux {

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(Text(AboutFormTexts.Caption));
    setFont(FormFont());
    setFixedSize(AboutFormLayout.Client.Width, AboutFormLayout.Client.Height);

    for (const TAboutTextLayout& text : AboutFormLayout.StaticTexts) {
        // Layout numbers start at 1, so StaticText1 goes into slot 0.
        const auto index = static_cast<std::size_t>(text.Number - 1);
        auto* label = new QLabel(Text(AboutFormTexts.StaticText(text.Number, TEdition::Qt)), this);
        label->setObjectName(QStringLiteral("StaticText%1").arg(text.Number));
        if (text.Bold) label->setFont(BoldFormFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        // The size hint depends on the font, so the bold font has to be set before measuring.
        const QSize size = label->sizeHint();
        label->setGeometry(Place(AboutTextPlace(text, {size.width(), size.height()})));
        StaticTexts[index] = label;
    }
}

void TAboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceDialog(this, Placement);
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
    // QDialog closes on Escape; stopping the key before the base class sees it keeps this dialog
    // open.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ombrelux
