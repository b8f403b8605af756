/*
 * Builds the forms' font and derives the bold one from it, so both share families and size.
 */
#include "ui/FormFont.h"

#include <QStringList>

namespace ombrelux {

QFont FormFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Helvetica"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, unlike one in points, does not change with the screen's dpi.
    font.setPixelSize(11);
    return font;
}

QFont BoldFormFont() {
    QFont font = FormFont();
    font.setBold(true);
    return font;
}

}  // namespace ombrelux
