#pragma once

#include <QDialog>

#include <array>

#include "form/FormPlacement.h"

class QLabel;

namespace ombrelux {

// The about box: the program's name, its version and the credits. Modeless,
// without buttons; hidden by its close box and kept for the next showing.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // StaticText1 to StaticText9 at indexes 0 to 8.
    std::array<QLabel*, 9> StaticTexts;

protected:
    // Enter and Escape do nothing here; only the close box closes the box.
    void keyPressEvent(QKeyEvent* event) override;
    // Centred over the main window the first time, then where it was left.
    void showEvent(QShowEvent* event) override;

private:
    TDialogPlacement Placement;
};

}  // namespace ombrelux
