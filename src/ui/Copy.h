#pragma once

#include <QDialog>
#include <QStringList>

#include "form/EditorView.h"
#include "form/FormPlacement.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ombrelux {

// The copy dialog: the user picks the car whose record body is copied ("Z:")
// and the car that receives it ("Do:"). Each confirmation is put to Check,
// which refuses the same car on both sides; the outcome is CopyConfirmed, and
// the caller reads it and the two selected positions after the dialog has
// closed.
class TCopyForm : public QDialog {
    Q_OBJECT

public:
    explicit TCopyForm(QWidget* parent = nullptr);

    QComboBox* FromBox;
    QComboBox* ToBox;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* CopyButton;
    QPushButton* CancelButton;

    // The entry texts of the main window's car list, set by the caller
    // before each showing.
    QStringList CarNames;
    // The entries both lists start on, set by the caller before each showing.
    TCopyChoice Start;
    // Asked on each Copy click; the dialog closes only when it accepts. No
    // check accepts every pair.
    TCopyChoiceCheck Check;
    // True when the user confirmed a pair that Check accepted.
    bool CopyConfirmed = false;

    // The selected positions of FromBox and ToBox; -1 for an empty list.
    TCopyChoice Choice() const;

    // Each showing starts afresh: the flag cleared, both lists filled from
    // CarNames and set to Start.
    void FormActivate();
    void CopyButtonClick();
    void CancelButtonClick();

protected:
    // Centred over the main window the first time, then where it was left.
    void showEvent(QShowEvent* event) override;

private:
    TDialogPlacement Placement;
};

}  // namespace ombrelux
