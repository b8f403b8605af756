/*
 * Gives the UI tests a main window whose dialogs can be scripted, along with helpers that act on
 * real windows. TTestMainForm overrides the dialog calls and, by its flags, either passes them to
 * TMainForm or answers from data the test has set. For real modal windows, OnNextModal polls with
 * a timer, which must be started before the call that opens the window, as that call blocks. The
 * timers are kept in a shared list so that StopModalAnswers can drop those still waiting.
 */
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "data/CarNames.h"

namespace ombrelux::test {

void TTestMainForm::ShowMessage(TFormWindow owner, const std::string& text) {
    if (RealDialogs)
        TMainForm::ShowMessage(owner, text);
    else
        Scripted.ShowMessage(TMessageKind::Information, text);
}

bool TTestMainForm::AskYesNo(TFormWindow owner, const std::string& question) {
    return RealDialogs ? TMainForm::AskYesNo(owner, question) : Scripted.AskYesNo(question);
}

std::optional<QString> TTestMainForm::ExecuteOpenDialog(const QString& offered) {
    // Counted and recorded before any branch, so a test can check both with the real dialog too.
    // An empty queue acts as Cancel, and so does a queued nullopt, which is used up.
    ++OpenDialogRuns;
    Offered = offered;
    if (RealOpenDialog) return TMainForm::ExecuteOpenDialog(offered);
    if (OpenAnswers.empty()) return std::nullopt;
    std::optional<QString> answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
}

std::unique_ptr<TEditorWindows> CreateTestForms() {
    auto windows = std::make_unique<TEditorWindows>(std::make_unique<TTestMainForm>());
    windows->MainForm->show();
    // The QVERIFY macros return without a value and don't fit a function that returns one, so the
    // failure is recorded directly and the windows are still handed back.
    if (!QTest::qWaitForWindowExposed(windows->MainForm.get()))
        QTest::qFail("the main window was not exposed", __FILE__, __LINE__);
    return windows;
}

// The cast is unchecked, so `windows` must come from CreateTestForms.
TTestMainForm* TestMainForm(const TEditorWindows& windows) { return static_cast<TTestMainForm*>(windows.MainForm.get()); }

namespace {

// Entries turn null when a timer deletes itself after its answer or timeout, so the list may hold
// finished ones.
std::vector<QPointer<QTimer>> WaitingAnswers;

}  // namespace

std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> answer, QWidget* outerWindow) {
    // Guarded, so that a window made later at the same address is not taken
    // for the outer one.
    const QPointer<QWidget> outer(outerWindow);
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer), outer, answered, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        // While a nested answer waits, the outer window is still the active modal one; without
        // this test it would be answered a second time.
        const bool ready = modal != nullptr && modal != outer && modal->isVisible();
        // Tries again every 10 ms for up to 10 seconds. After that the timer goes away without
        // calling `answer`, and the flag stays false.
        if (!ready && clock->elapsed() < 10000) return;
        timer->stop();
        timer->deleteLater();
        if (!ready) return;
        *answered = true;
        // The copy keeps the call independent of the captures, which go with the timer. The flag
        // is already set, so it tells that a window was found, not that the answer succeeded.
        const auto act = answer;
        const QPointer<QWidget> window(modal);
        act(modal);
        // An answer cut short by a failed check leaves its window open; close
        // it so the test goes on to report the failure instead of waiting.
        if (window && window->isVisible()) window->close();
    });
    timer->start(10);
    WaitingAnswers.emplace_back(timer);
    return answered;
}

void StopModalAnswers() {
    for (const QPointer<QTimer>& timer : WaitingAnswers)
        if (timer) timer->deleteLater();
    WaitingAnswers.clear();
}

TVehicleFileBuilder SampleCars(int count) {
    TVehicleFileBuilder builder;
    // `count` must not exceed the length of CarNameTable, as the index is not checked; zero gives
    // a builder with no cars.
    for (int car = 0; car < count; ++car) builder.AddCar(CarNameTable[static_cast<std::size_t>(car)].Internal);
    return builder;
}

void TypeInto(QWidget* edit, const QString& text) {
    // The first key typed replaces the selection, so an empty `text` leaves the old content in
    // place. Other widgets get the keys without a selection.
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList CutCaptions(const QWidget* form) {
    QStringList cut;
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        const QRect room = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        if (metrics.horizontalAdvance(label->text()) > room.width() || metrics.height() > room.height())
            cut << label->text();
    }
    for (const QCheckBox* box : form->findChildren<QCheckBox*>()) {
        QStyleOptionButton option;
        // The style computes its rectangles from the option, so it needs the box's own size, font
        // and state.
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const QFontMetrics metrics = box->fontMetrics();
        if (!box->rect().contains(indicator) || metrics.horizontalAdvance(box->text()) > room.width() ||
            metrics.height() > room.height())
            cut << box->text();
    }
    for (const QPushButton* button : form->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QString shown = button->text();
        // A doubled ampersand is drawn as one, so measuring the raw caption would make it look
        // wider than it is on screen.
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (button->fontMetrics().horizontalAdvance(shown) > room.width()) cut << button->text();
    }
    return cut;
}

// `from + count` must not pass the end of `bytes`. With from 4 and count 2 the result holds the
// bytes at 4 and 5.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

}  // namespace ombrelux::test
