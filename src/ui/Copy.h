#pragma once

#include <QDialog>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QPushButton;

namespace ombrelux {

// The copy dialog: the user picks the car whose record body is copied ("Z:")
// and the car that receives it ("Do:"). It refuses the same car on both
// sides and reports its outcome in CopyConfirmed; the caller reads that and
// the two selected positions after the dialog has closed.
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

    // The entry texts of the main window's car list (not owned), set by the
    // caller before each showing.
    const QAbstractItemModel* CarNames = nullptr;
    // True when the user confirmed two different cars.
    bool CopyConfirmed = false;

    // Each showing starts afresh: the flag cleared, both lists filled from
    // CarNames and set to their first entry.
    void FormActivate();
    void CopyButtonClick();
    void CancelButtonClick();

protected:
    // Centred over the main window the first time, then where it was left.
    void showEvent(QShowEvent* event) override;
};

// The copy dialog, created third at start-up.
extern TCopyForm* CopyForm;

}  // namespace ombrelux
