/*
 * Checks a user interface through TFaceDriver by playing scripted cases and collecting what
 * differs from the expected. MakeCases holds the cases, each a function that turns the test files
 * into a list of steps; a step has a condition to wait for, an action to run, or both.
 * RunContractCase walks the list from a poll that reschedules itself with the driver's After, so
 * the steps go on inside the event loop of a modal window. Failed checks are gathered in TFindings
 * and do not stop a case, while a condition that never comes does. Cases save into the files and
 * compare bytes, so they need them as MakeContractFiles writes them.
 */
#include "support/FaceContract.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "data/CarNames.h"
#include "data/FieldCatalogue.h"
#include "data/Messages.h"
#include "data/VehicleFormat.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {

namespace {

// Field indexes, as FieldText and FieldRecordOffset take them. Their order matters as well: a save
// that stops at DownForceFront (4) is expected to have written Weight (0) already.
constexpr int Weight = 0, HitPoints = 1, TurnRadius = 2, Wheelbase = 3, DownForceFront = 4;
// The time one step may wait for its condition. The clock restarts with each step that is passed,
// so a long case is not cut short.
constexpr auto StepDeadline = std::chrono::seconds(20);

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

// The values are picked for their length. 1100 fits Weight's limit of 5 characters, while 123456
// has six and makes it grow. 12345678 is the long text for the test of an edit shown from its
// start, and is below 2^24 = 16777216, so a float32 holds it exactly. 3.7 shows the decimal
// separator. At and the copy case build these cars again to find offsets in the saved file, so
// each call must give the same layout.
TVehicleFileBuilder FourCars() {
    TVehicleFileBuilder builder;
    for (int car = 0; car < 4; ++car) builder.AddCar(std::string(CarNameTable[static_cast<std::size_t>(car)].Internal));
    builder.SetFloat(0, FieldRecordOffset(Weight), 1100.0f).SetFloat(1, FieldRecordOffset(Weight), 123456.0f);
    builder.SetFloat(2, FieldRecordOffset(TurnRadius), 12345678.0f).SetFloat(0, FieldRecordOffset(Wheelbase), 3.7f);
    return builder;
}

// For failure texts: {"a", "b"} gives "a|b", an empty list gives "".
std::string Names(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "|") + text;
    return joined;
}

// For failure texts: left, top, width and height as "10,20 300x200".
std::string Place(const TRectPx& rect) {
    return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + " " + std::to_string(rect.Width) + "x" +
           std::to_string(rect.Height);
}

// Within a pixel of `expected`: a window manager may round a centre.
bool Near(const TRectPx& actual, const TRectPx& expected) {
    // Only the corner has slack. The size must match exactly, as callers build `expected` from the
    // frame's own width and height.
    return std::abs(actual.Left - expected.Left) <= 1 && std::abs(actual.Top - expected.Top) <= 1 &&
           actual.Width == expected.Width && actual.Height == expected.Height;
}

// `bytes` is a copy, so the caller's Before stays as it was read. The patch overwrites and does
// not insert: at + patch.size() must not pass the end of the bytes.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, const std::vector<std::uint8_t>& patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Where a field's value lies in the file: the start of the car's record plus the field's offset in
// a record. It is worked out from FourCars, so it holds for files.Cars and not for
// files.ShortRecord, whose cars differ.
std::size_t At(int car, int field) {
    return static_cast<std::size_t>(FourCars().Offset(car) + FieldRecordOffset(field));
}

// The controls that are expected enabled once cars are loaded and disabled when there are none.
// Taken from MainTabOrder on the first call and kept, so a control added there is checked here
// too.
const std::vector<TMainControl>& EditingControls() {
    static const std::vector<TMainControl> controls = MainTabOrder();
    return controls;
}

// Steps.
TStep Do(std::string name, std::function<void(TFaceDriver&)> act) {
    // With no Ready condition the action runs on the first poll that reaches it. The findings are
    // ignored, as such a step acts and checks nothing.
    return {std::move(name), nullptr, [act = std::move(act)](TFaceDriver& driver, TFindings&) { act(driver); }};
}

// The check runs once and does not wait. A state that arrives after some event loop turns needs an
// Until or a When before it.
TStep Expect(std::string name, std::function<void(TFaceDriver&, TFindings&)> check) {
    return {std::move(name), nullptr, std::move(check)};
}

// The condition is asked on each poll, about every 10 ms, until it is true or the deadline passes,
// so it may be called many times. With no Run, nothing else happens in this step.
TStep Until(std::string name, std::function<bool(TFaceDriver&)> ready) {
    return {std::move(name), std::move(ready), nullptr};
}

// Waits for `window` to be on top. It is captured by value, as the step runs long after this call
// has returned.
TStep When(TFaceWindow window) {
    return Until(WindowName(window) + " takes input", [window](TFaceDriver& driver) { return driver.Top() == window; });
}

// The window on top is a message box of `window`'s kind with `text`, owned by
// `owner`, and neither the owner nor the main window takes input meanwhile.
TStep ExpectBox(TFaceWindow window, std::string text, TFaceWindow owner) {
    // The arguments are copied into the lambda, which runs later. The checks are made at once, so
    // callers put a When for the same window before this step.
    return Expect("the box says " + text, [window, text, owner](TFaceDriver& driver, TFindings& found) {
        found.Equal(driver.Top(), window, "the window on top is " + WindowName(driver.Top()));
        // Only a question is captioned "Confirm"; a message and the error display both carry the
        // program's name.
        found.Equal(driver.TopCaption(), std::string(window == TFaceWindow::Question ? "Confirm" : "Ombrelux"),
                    "caption " + driver.TopCaption());
        found.Equal(driver.TopText(), text, "text " + driver.TopText());
        found.Check(driver.TopTextIsPlain(), "the text is shown as plain text");
        found.Equal(driver.TopOwner(), owner, "owned by " + WindowName(driver.TopOwner()));
        found.Check(!driver.TakesInput(TFaceWindow::Main), "the main window takes no input under it");
        // The main window is checked in each case, the copy dialog only when it owns the box.
        if (owner == TFaceWindow::Copy)
            found.Check(!driver.TakesInput(TFaceWindow::Copy), "the copy dialog takes no input under it");
    });
}

// Answers the box on top with `key` and waits until `next` takes input.
std::vector<TStep> Answer(TFaceKey key, TFaceWindow next) {
    // `next` need not be the main window: after the backup question it can be the message that the
    // record was saved, or the error display.
    return {Do("answer", [key](TFaceDriver& driver) { driver.Key(key); }), When(next)};
}

// Ends with the choice and does not wait for a result, as that depends on the file and on what was
// typed: a message for a file that fails, the discard question, or the new list. The caller adds
// the wait that fits.
std::vector<TStep> OpenFile(const std::string& path) {
    return {Do("Soubor > Otevřít", [](TFaceDriver& driver) { driver.Menu(TMenuItem::Open); }),
            When(TFaceWindow::OpenDialog),
            Do("choose " + path, [path](TFaceDriver& driver) { driver.AnswerOpenDialog(path); })};
}

// Opens `path`, which holds `cars` cars, and waits until they are listed.
std::vector<TStep> OpenCars(const std::string& path, std::size_t cars) {
    std::vector<TStep> steps = OpenFile(path);
    // The count also tells the new list from the old one, as 3 cars after 4 do. For a file with as
    // many cars as the one before, the condition could hold before the new file is in.
    steps.push_back(Until("the cars are listed", [cars](TFaceDriver& driver) {
        return driver.Top() == TFaceWindow::Main && driver.CarList().size() == cars && driver.SelectedCar() == 0;
    }));
    return steps;
}

// Puts the parts one after another into one list. The elements of an initializer_list are const,
// so the steps are copied and not moved.
std::vector<TStep> Join(std::initializer_list<std::vector<TStep>> parts) {
    std::vector<TStep> steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

void ExpectShown(TFaceDriver& driver, TFindings& found, int car) {
    // The expected texts come from the editor's own FormShowing, so this checks that the window
    // shows what the editor holds for `car`, not how a number is formatted. It fits a car just
    // loaded; typed values not saved yet would differ.
    const TFormContents shown = driver.Presenter().Editor().FormShowing(car);
    for (int field = 0; field < ValueFieldCount; ++field)
        found.Equal(driver.FieldText(field), shown.Texts[static_cast<std::size_t>(field)],
                    std::string(FieldName(field)) + " shows " + driver.FieldText(field));
    found.Equal(driver.Checked(RWDField), shown.RWDChecked, "RWDonoff");
    found.Equal(driver.Checked(FWDField), shown.FWDChecked, "FWDonoff");
}

// The state with no file loaded, expected at the start and again after an open that failed: no
// cars, controls disabled, and no value left behind in a disabled field.
void ExpectNothingToEdit(TFaceDriver& driver, TFindings& found) {
    found.Check(driver.CarList().empty(), "no car listed: " + Names(driver.CarList()));
    // A failure names the control as kind/field, both as numbers, since several controls share a
    // kind.
    for (const TMainControl& control : EditingControls())
        found.Check(!driver.Enabled(control), "control " + std::to_string(static_cast<int>(control.Kind)) + "/" +
                                                   std::to_string(control.Field) + " is disabled");
    for (int field = 0; field < ValueFieldCount; ++field)
        found.Equal(driver.FieldText(field), std::string(), std::string(FieldName(field)) + " is empty");
}

// The file's bytes when a case starts, for the cases that compare.
struct TBytes {
    // The steps of a case are all built before the first one runs, so the bytes cannot be captured
    // when the lambdas are made. A step fills this in through a shared pointer, and the later
    // steps that hold the same pointer read it.
    std::vector<std::uint8_t> Before;
};

// Each entry is a name and a function that makes the steps for one set of files. What is known
// only while the program runs, such as file bytes, the decimal separator or window places, must be
// read inside the steps. The steps copy `files`, as the reference may be gone when they run.
std::vector<TContractCase> MakeCases() {
    std::vector<TContractCase> cases;

    cases.push_back({"StartsCentredWithOnlyTheMenu", [](const TContractFiles&) {
        return std::vector<TStep>{Expect("the start", [](TFaceDriver& driver, TFindings& found) {
            found.Equal(driver.Top(), TFaceWindow::Main, "the main window takes input");
            ExpectNothingToEdit(driver, found);
            const TRectPx frame = driver.Frame(TFaceWindow::Main);
            const TRectPx work = driver.WorkArea();
            // The work area is passed twice, as the rectangle to centre on and as the bounds to
            // stay in. The dialogs' cases pass the main window as the first of the two.
            const TRectPx centred = CentredPlace({frame.Width, frame.Height}, work, work);
            found.Check(Near(frame, centred), "centred on the desktop: " + Place(frame) + ", not " + Place(centred));
            for (const std::string& text : driver.MenuTexts()) {
                std::string shown = text;
                // "&&" stands for a plain ampersand, so the pairs are taken out first and an '&'
                // still left would mark an access key. "A&&B" becomes "AB" and passes; "&File"
                // keeps its '&' and fails.
                for (std::size_t at = shown.find("&&"); at != std::string::npos; at = shown.find("&&")) shown.erase(at, 2);
                found.Check(shown.find('&') == std::string::npos, "no access key in the menu: " + text);
            }
        })};
    }});

    cases.push_back({"OpenShowsTheFirstCarWithTheFocusOnTheList", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4), {Expect("the first car", [](TFaceDriver& driver, TFindings& found) {
            // The editor behind the window is the reference for the list, as it is for the fields
            // in ExpectShown.
            found.Equal(driver.CarList(), driver.Presenter().Editor().ListTexts(), "the list");
            ExpectShown(driver, found, 0);
            for (const TMainControl& control : EditingControls())
                found.Check(driver.Enabled(control), "control " + std::to_string(control.Field) + " is enabled");
            found.Check(driver.Focused() == TMainControl{TControlKind::CarList}, "the car list has the focus");
            for (int field = 0; field < ValueFieldCount; ++field)
                found.Check(driver.InputMethodOff(field), std::string(FieldName(field)) + " takes no input method");
        })}});
    }});

    // The typed 9 is a change that is not saved, yet the open dialog comes at once: the discard
    // question belongs to the choice of a file. Cancel therefore leads straight back to the main
    // window, with the list and the typed text untouched.
    cases.push_back({"TheOpenDialogOffersTheLastNameAndCancelChangesNothing", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4),
                     {Do("type over Weight", [](TFaceDriver& driver) { driver.TypeOver(Weight, U"9"); }),
                      Do("Soubor > Otevřít", [](TFaceDriver& driver) { driver.Menu(TMenuItem::Open); }),
                      When(TFaceWindow::OpenDialog),
                      Expect("the name offered", [](TFaceDriver& driver, TFindings& found) {
                          // Only the end is compared, so a name with its folder passes too.
                          // "cars.bin" has 8 characters, and the size is checked first because
                          // size() - 8 would wrap round for a shorter name and make substr throw.
                          const std::string name = driver.OpenDialogName();
                          found.Check(name.size() >= 8 && name.substr(name.size() - 8) == "cars.bin",
                                      "the dialog offers cars.bin: " + name);
                      }),
                      Do("cancel", [](TFaceDriver& driver) { driver.AnswerOpenDialog(std::nullopt); }),
                      When(TFaceWindow::Main),
                      Expect("nothing changed", [](TFaceDriver& driver, TFindings& found) {
                          found.Equal(driver.CarList().size(), std::size_t{4}, "four cars listed");
                          found.Equal(driver.FieldText(Weight), std::string("9"), "the typed weight");
                      })}});
    }});

    // Two ways to fail, a file that does not exist and one with no bytes. Both must leave the
    // window as it is at the start. A good file is opened last, to show that the window recovers.
    cases.push_back({"AFailedOpenLeavesNothingToEdit", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4), OpenFile(files.Missing), {When(TFaceWindow::Message),
                     Expect("the box says why", [files](TFaceDriver& driver, TFindings& found) {
                         const std::string failed = OpenForReadingFailedMessage(files.Missing) + ": ";
                         const std::string text = driver.TopText();
                         // The reason after the colon comes from the system and varies, so the
                         // fixed beginning is compared, and the text must be longer than that for
                         // a reason to be there at all.
                         found.Check(text.size() > failed.size() && text.compare(0, failed.size(), failed) == 0,
                                     "text " + text);
                         found.Equal(driver.TopOwner(), TFaceWindow::Main, "owned by " + WindowName(driver.TopOwner()));
                     }),
                     Expect("no car behind the message", [](TFaceDriver& driver, TFindings& found) {
                         // Checked while the message is still open: the old list must be gone by
                         // then, not after the answer.
                         found.Check(driver.CarList().empty(), "the old cars are gone: " + Names(driver.CarList()));
                     })},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("nothing to edit", ExpectNothingToEdit)}, OpenFile(files.Empty),
                     {When(TFaceWindow::Message),
                      ExpectBox(TFaceWindow::Message,
                                InvalidVehicleFileMessage(files.Empty, LoadProblem::TooShortForHeader(0)),
                                TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main), {Expect("still nothing to edit", ExpectNothingToEdit)},
                     OpenCars(files.Cars, 4)});
    }});

    // Enter answers Yes: the backup, then the value in place.
    cases.push_back({"SaveAsksForTheBackupThenWritesTheChangedValueOnly", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        return Join({OpenCars(files.Cars, 4),
                     {Do("type 1300", [bytes, files](TFaceDriver& driver) {
                          // Read before the save, as the file afterwards must equal these bytes
                          // but for the weight, and the backup must equal them entirely.
                          bytes->Before = ReadFileBytes(files.Cars);
                          driver.TypeOver(Weight, U"1300");
                      }),
                      Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
                      When(TFaceWindow::Question),
                      ExpectBox(TFaceWindow::Question, BackupQuestion(files.Cars, files.Backup()), TFaceWindow::Main),
                      Expect("centred on the screen", [](TFaceDriver& driver, TFindings& found) {
                          const TRectPx frame = driver.Frame(TFaceWindow::Question);
                          const TRectPx work = driver.WorkArea();
                          const TRectPx centred = CentredPlace({frame.Width, frame.Height}, work, work);
                          found.Check(Near(frame, centred), "the question at " + Place(frame) + ", not " + Place(centred));
                      })},
                     Answer(TFaceKey::Enter, TFaceWindow::Message),
                     {ExpectBox(TFaceWindow::Message, RecordSavedMessage, TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("the file and its backup", [bytes, files](TFaceDriver& driver, TFindings& found) {
                         // The whole file is compared, so a byte changed anywhere else shows as
                         // well. 1300 as float32 is 0x44A28000, so the four bytes expected at
                         // At(0, Weight) are 00 80 A2 44.
                         found.Check(ReadFileBytes(files.Cars) ==
                                         Patched(bytes->Before, At(0, Weight), LittleEndianFloat(1300.0f)),
                                     "only the weight was written");
                         found.Check(ReadFileBytes(files.Backup()) == bytes->Before, "the backup is the file before");
                         found.Equal(driver.FieldText(Weight), std::string("1300"), "the edit keeps the text");
                     })}});
    }});

    // A drop opens its first file as the open dialog's choice; a drop that
    // comes while the backup question is open is not taken.
    cases.push_back({"ADroppedFileOpensButNotUnderADialog", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4),
                     {Do("type 1300", [](TFaceDriver& driver) { driver.TypeOver(Weight, U"1300"); }),
                      Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
                      When(TFaceWindow::Question),
                      Do("drop a file under the question",
                         [files](TFaceDriver& driver) { driver.DropFiles({files.ShortRecord}); }),
                      Expect("the drop was not taken", [files](TFaceDriver& driver, TFindings& found) {
                          // Checked in the step after the drop. The question must still be on top
                          // and the editor still on the file that is being saved.
                          found.Equal(driver.Top(), TFaceWindow::Question, "the question stays on top");
                          found.Equal(driver.Presenter().Editor().FileName, files.Cars, "the file being saved");
                      })},
                     Answer(TFaceKey::Escape, TFaceWindow::Message),
                     {ExpectBox(TFaceWindow::Message, RecordSavedMessage, TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Do("drop two files", [files](TFaceDriver& driver) {
                          // The weight has been saved by now, so nothing typed is pending and no
                          // discard question comes in between. The two files hold 3 and 4 cars, so
                          // the length of the list tells which of them was opened.
                          driver.DropFiles({files.ShortRecord, files.Cars});
                      }),
                      Until("the first file's cars are listed",
                            [](TFaceDriver& driver) {
                                return driver.Top() == TFaceWindow::Main && driver.CarList().size() == 3 &&
                                       driver.SelectedCar() == 0;
                            }),
                      Expect("opened as the open dialog opens", [files](TFaceDriver& driver, TFindings& found) {
                          found.Equal(driver.Presenter().Editor().FileName, files.ShortRecord, "the first file");
                          // The dropped file also becomes the name that the open dialog offers
                          // next, as a file chosen there would.
                          found.Equal(driver.Presenter().OfferedFileName(), files.ShortRecord, "offered next");
                          found.Check(driver.Focused() == TMainControl{TControlKind::CarList},
                                      "the car list has the focus");
                          ExpectShown(driver, found, 0);
                      })}});
    }});

    // Escape and the close box answer No: nothing is backed up.
    cases.push_back({"EscapeAndTheCloseBoxAnswerNo", [](const TContractFiles& files) {
        std::vector<TStep> steps = OpenCars(files.Cars, 4);
        for (const bool closeBox : {false, true}) {
            // Each round types into a field of its own. After the first round the file holds 150
            // as the weight, so typing 150 there again would change nothing and bring no question.
            const int field = closeBox ? HitPoints : Weight;
            steps.push_back(Do("type", [field](TFaceDriver& driver) { driver.TypeOver(field, U"150"); }));
            steps.push_back(Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }));
            steps.push_back(When(TFaceWindow::Question));
            steps.push_back(Do(closeBox ? "the close box" : "Escape", [closeBox](TFaceDriver& driver) {
                if (closeBox)
                    driver.CloseBox(TFaceWindow::Question);
                else
                    driver.Key(TFaceKey::Escape);
            }));
            steps.push_back(When(TFaceWindow::Message));
            steps.push_back(ExpectBox(TFaceWindow::Message, RecordSavedMessage, TFaceWindow::Main));
            // Answer returns a temporary list, so its steps can be moved out of it.
            for (TStep& step : Answer(TFaceKey::Enter, TFaceWindow::Main)) steps.push_back(std::move(step));
            steps.push_back(Expect("no backup", [files, field](TFaceDriver&, TFindings& found) {
                // Checked after both rounds, so a backup made by either answer is found.
                found.Check(!std::filesystem::exists(FsPath(files.Backup())), "no backup was made");
                const auto bytes = ReadFileBytes(files.Cars);
                // Compares the four bytes of this field only. By the second round the file also
                // holds the weight written in the first, so a comparison with the whole file from
                // the start would not fit.
                found.Check(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(At(0, field)),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(At(0, field)) + 4,
                                       LittleEndianFloat(150.0f).begin()),
                            std::string(FieldName(field)) + " was written");
            }));
        }
        return steps;
    }});

    cases.push_back({"NothingChangedAsksNothing", [](const TContractFiles& files) {
        // No step expects a question. If one came, the wait for the message would run into the
        // deadline and fail the case.
        return Join({OpenCars(files.Cars, 4),
                     {Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
                      When(TFaceWindow::Message), ExpectBox(TFaceWindow::Message, NothingChangedMessage, TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main)});
    }});

    // Values are shown and read with the locale's decimal separator.
    cases.push_back({"TheLocalesDecimalSeparator", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        return Join({OpenCars(files.Cars, 4),
                     {Expect("shown and typed with it", [bytes, files](TFaceDriver& driver, TFindings& found) {
                          bytes->Before = ReadFileBytes(files.Cars);
                          // Asked from the presenter while the case runs, so the case fits the
                          // locale it finds: 3.7 is expected as "3.7" or as "3,7".
                          const char separator = driver.Presenter().DecimalSeparator();
                          found.Equal(driver.FieldText(Wheelbase), std::string{'3', separator, '7'},
                                      "Wheelbase shows " + driver.FieldText(Wheelbase));
                          // Typed with the same separator that was shown, so what the window shows
                          // can also be read back.
                          driver.TypeOver(Wheelbase, {U'3', static_cast<char32_t>(separator), U'8'});
                      }),
                      Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
                      When(TFaceWindow::Question)},
                     Answer(TFaceKey::Escape, TFaceWindow::Message), Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("read with it", [bytes, files](TFaceDriver&, TFindings& found) {
                         // If the separator were dropped or misread when saving, the bytes would
                         // be those of another number, such as 38.
                         found.Check(ReadFileBytes(files.Cars) ==
                                         Patched(bytes->Before, At(0, Wheelbase), LittleEndianFloat(3.8f)),
                                     "3.8 was written");
                     })}});
    }});

    // The typing rule, and the length limit of the value shown: growing for a
    // longer stored value, back to the catalogue's on another car.
    cases.push_back({"TypingKeepsTheRuleAndTheLimitOfTheValueShown", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4),
                     {Expect("the typing rule", [](TFaceDriver& driver, TFindings& found) {
                          // The letters, the signs and the space are dropped one by one, and the
                          // digits around them stay: "1a- +e2" becomes "12".
                          driver.TypeOver(Weight, U"1a- +e2");
                          found.Equal(driver.FieldText(Weight), std::string("12"), "typed " + driver.FieldText(Weight));
                          // A comma is taken where it is the locale's separator only.
                          driver.TypeOver(Weight, U"3,4");
                          // With a comma as the separator "3,4" stays as typed. Otherwise the
                          // comma is dropped like a letter and the digits close up to "34".
                          const bool comma = driver.Presenter().DecimalSeparator() == ',';
                          found.Equal(driver.FieldText(Weight), std::string(comma ? "3,4" : "34"),
                                      "typed " + driver.FieldText(Weight));
                          // The backspace in the middle removes the 5: "1.5" becomes "1.", and 25
                          // makes it "1.25". The point is expected to be taken in any locale.
                          driver.TypeOver(HitPoints, U"1.5\b25");
                          found.Equal(driver.FieldText(HitPoints), std::string("1.25"), "typed " + driver.FieldText(HitPoints));
                          const char separator = driver.Presenter().DecimalSeparator();
                          driver.TypeOver(TurnRadius, {U'7', static_cast<char32_t>(separator), U'5'});
                          found.Equal(driver.FieldText(TurnRadius), std::string{'7', separator, '5'},
                                      "the locale's separator: " + driver.FieldText(TurnRadius));
                          // Seven digits against a limit of 5: the first five stay and the rest
                          // are refused. The text typed here is never saved, which is why choosing
                          // car 1 brings a question.
                          driver.TypeOver(Weight, U"9876543");
                          found.Equal(driver.FieldText(Weight), std::string("98765"), "Weight limit 5");
                      }),
                      Do("car 1", [](TFaceDriver& driver) { driver.ChooseCar(1); }),
                      When(TFaceWindow::Question)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Until("car 1 shown", [](TFaceDriver& driver) { return driver.FieldText(Weight) == "123456"; }),
                      Expect("a longer stored value", [](TFaceDriver& driver, TFindings& found) {
                          // Enter discarded what was typed for car 0, so the fields must show the
                          // stored values of car 1.
                          ExpectShown(driver, found, 1);
                          driver.TypeOver(Weight, U"9876543");
                          // The stored 123456 has six characters, one more than the limit of 5, so
                          // the limit rises to 6 and 9876543 is cut to 987654.
                          found.Equal(driver.FieldText(Weight), std::string("987654"), "Weight limit 6");
                      }),
                      Do("car 0", [](TFaceDriver& driver) { driver.ChooseCar(0); }),
                      When(TFaceWindow::Question)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Until("car 0 shown", [](TFaceDriver& driver) { return driver.FieldText(Weight) == "1100"; }),
                      Expect("back to the catalogue's limit", [](TFaceDriver& driver, TFindings& found) {
                          // Car 0 shows its stored 1100 again, not the 98765 typed and discarded.
                          // Four characters are within the catalogue's limit, so the limit must
                          // return to 5; had the 6 of car 1 stayed, the check below would find
                          // 987654.
                          ExpectShown(driver, found, 0);
                          driver.TypeOver(Weight, U"9876543");
                          found.Equal(driver.FieldText(Weight), std::string("98765"), "Weight limit 5 again");
                      })}});
    }});

    cases.push_back({"ALeftEditShowsItsTextFromTheStart", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4),
                     {Do("car 2", [](TFaceDriver& driver) { driver.ChooseCar(2); }),
                      Until("car 2 shown", [](TFaceDriver& driver) { return driver.SelectedCar() == 2; }),
                      Expect("shown from the start", [](TFaceDriver& driver, TFindings& found) {
                          // Makes sure the next checks mean something: a short text would fit the
                          // edit and be shown from its start anyway. Car 2 has 12345678 here.
                          found.Check(driver.FieldText(TurnRadius).size() > 6, "a long text: " + driver.FieldText(TurnRadius));
                          found.Check(driver.ShowsFromStart(TurnRadius), "a shown value is read from its start");
                          // Entering the edit may scroll its text, so the focus goes in and out
                          // again before the start is checked a second time.
                          driver.Focus({TControlKind::Field, TurnRadius});
                          driver.Focus({TControlKind::CarList});
                          found.Check(driver.ShowsFromStart(TurnRadius), "a left edit is read from its start");
                      })}});
    }});

    // Ctrl+A, C, V, X and Z in the edits; a pasted text that is no number
    // stops the save at its value in the error display, the values before
    // it written.
    cases.push_back({"EditKeysAndAPastedTextThatIsNoNumber", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        std::vector<TStep> steps = Join({OpenCars(files.Cars, 4),
            {Expect("the edit keys", [bytes, files](TFaceDriver& driver, TFindings& found) {
                bytes->Before = ReadFileBytes(files.Cars);
                // Kept to compare after the undo. With the old text back, HitPoints counts as
                // unchanged and the saves below do not write it.
                const std::string hitPoints = driver.FieldText(HitPoints);
                driver.TypeOver(Weight, U"1300");
                driver.EditCommand(Weight, 'A');
                driver.EditCommand(Weight, 'C');
                found.Equal(driver.Clipboard(), std::string("1300"), "Ctrl+C copies " + driver.Clipboard());
                driver.EditCommand(HitPoints, 'A');
                driver.EditCommand(HitPoints, 'V');
                found.Equal(driver.FieldText(HitPoints), std::string("1300"), "Ctrl+V pastes");
                driver.EditCommand(HitPoints, 'Z');
                found.Equal(driver.FieldText(HitPoints), hitPoints, "Ctrl+Z undoes the paste");
                // Emptied first, as the clipboard still holds 1300 from the copy. Without this,
                // the check after the cut would pass even if Ctrl+X put nothing there.
                driver.SetClipboard("");
                driver.EditCommand(Weight, 'A');
                driver.EditCommand(Weight, 'X');
                found.Equal(driver.FieldText(Weight), std::string(), "Ctrl+X cuts");
                found.Equal(driver.Clipboard(), std::string("1300"), "what was cut");
                // The one good change of this case. It lies before the bad value in the order of
                // the fields, so the save must have written it by the time it stops.
                driver.TypeOver(Weight, U"1250");
            })}});
        // Two kinds of bad text with messages of their own: "1..2" is no number at all, while
        // "nan" is refused because it is not finite.
        for (const std::string pasted : {"1..2", "nan"}) {
            steps.push_back(Do("paste " + pasted, [pasted](TFaceDriver& driver) {
                // Put on the clipboard and pasted, since typing follows the rule that drops
                // letters and such a text would not arrive whole.
                driver.SetClipboard(pasted);
                driver.EditCommand(DownForceFront, 'A');
                driver.EditCommand(DownForceFront, 'V');
            }));
            steps.push_back(Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }));
            steps.push_back(When(TFaceWindow::Question));
            // Escape declines the backup, and the save then ends in the error display where a good
            // one would end in a message.
            for (TStep& step : Answer(TFaceKey::Escape, TFaceWindow::Error)) steps.push_back(std::move(step));
            const std::string error = pasted == "nan" ? NotFiniteNumberMessage(pasted)
                                                      : "'" + pasted + "' is not a valid floating point value";
            steps.push_back(ExpectBox(TFaceWindow::Error, ErrorDisplayText(error), TFaceWindow::Main));
            for (TStep& step : Answer(TFaceKey::Enter, TFaceWindow::Main)) steps.push_back(std::move(step));
        }
        steps.push_back(Expect("the values before it written", [bytes, files](TFaceDriver&, TFindings& found) {
            // Checked after both saves: the weight is in the file, and neither pasted text changed
            // another byte.
            found.Check(ReadFileBytes(files.Cars) == Patched(bytes->Before, At(0, Weight), LittleEndianFloat(1250.0f)),
                        "only the weight before the bad value was written");
        }));
        return steps;
    }});

    cases.push_back({"TheWheelPicksACarOnlyInTheListWithTheFocus", [](const TContractFiles& files) {
        return Join({OpenCars(files.Cars, 4),
                     {Expect("the wheel elsewhere", [](TFaceDriver& driver, TFindings& found) {
                          driver.Focus({TControlKind::Field, Weight});
                          // A typed text that is not saved makes a change of car visible twice
                          // over: it would bring the discard question and replace the 999.
                          driver.TypeOver(Weight, U"999");
                          driver.WheelOverCarList();
                          found.Equal(driver.SelectedCar(), 0, "the car stays");
                          found.Equal(driver.FieldText(Weight), std::string("999"), "the typed text stays");
                          // The same wheel turn, now with the focus on the list, must pick the
                          // next car. As 999 is still pending, the discard question comes first,
                          // and Enter lets the change go on.
                          driver.Focus({TControlKind::CarList});
                          driver.WheelOverCarList();
                      }),
                      When(TFaceWindow::Question)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Until("car 1 shown", [](TFaceDriver& driver) { return driver.FieldText(Weight) == "123456"; }),
                      Expect("the wheel in the list", [](TFaceDriver& driver, TFindings& found) {
                          found.Equal(driver.SelectedCar(), 1, "the next car");
                      })}});
    }});

    // The same car is refused in a message owned by the dialog, which stays
    // modal; the main window, moved away from the screen's centre first,
    // takes no input while the dialog is open; the dialog opens over it.
    cases.push_back({"CopyRefusesTheSameCarAndStaysModal", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        return Join({OpenCars(files.Cars, 4),
                     {Do("move the main window", [bytes, files](TFaceDriver& driver) {
                          bytes->Before = ReadFileBytes(files.Cars);
                          const TRectPx work = driver.WorkArea();
                          // Near the top left corner the centre of the window differs from the
                          // centre of the screen, so a dialog centred on the wrong one of them is
                          // noticed.
                          driver.MoveWindow(TFaceWindow::Main, work.Left + 10, work.Top + 10);
                      }),
                      Until("moved", [](TFaceDriver& driver) {
                          // The move may take effect only after some event loop turns, so the case
                          // waits before it measures anything against the window.
                          return driver.Frame(TFaceWindow::Main).Left == driver.WorkArea().Left + 10;
                      }),
                      Do("Kopíruj", [](TFaceDriver& driver) { driver.Click({TControlKind::CopyButton}); }),
                      When(TFaceWindow::Copy),
                      Expect("the dialog", [](TFaceDriver& driver, TFindings& found) {
                          const TRectPx main = driver.Frame(TFaceWindow::Main);
                          const TRectPx frame = driver.Frame(TFaceWindow::Copy);
                          // Worked out from the dialog's real size and the main window's real
                          // frame. The work area is the bound that the place must stay inside.
                          const TRectPx over = CentredPlace({frame.Width, frame.Height}, main, driver.WorkArea());
                          found.Check(Near(frame, over), "over the main window: " + Place(frame) + ", not " + Place(over));
                          // False asks for the source list "Z:", true for the destination list
                          // "Do:". Both must match the main window's list, as the choices are
                          // indexes into it.
                          found.Equal(driver.CopyLists(false), driver.CarList(), "Z: lists the cars");
                          found.Equal(driver.CopyLists(true), driver.CarList(), "Do: lists the cars");
                          // Both lists start on car 0, so pressing the copy button without
                          // choosing is already a copy of a car onto itself, which the next steps
                          // use.
                          found.Equal(driver.CopySelection(), TCopyChoice{0, 0}, "both on the first car");
                          found.Check(!driver.TakesInput(TFaceWindow::Main), "the main window takes no input");
                      }),
                      Do("Kopíruj & Ulož", [](TFaceDriver& driver) { driver.CopyDialogButton(true); }),
                      When(TFaceWindow::Message),
                      ExpectBox(TFaceWindow::Message, SameCarCopyMessage, TFaceWindow::Copy)},
                     Answer(TFaceKey::Enter, TFaceWindow::Copy),
                     {Expect("still modal", [](TFaceDriver& driver, TFindings& found) {
                          // After the message the input must go back to the dialog alone. If the
                          // main window took input too, the loaded file could be changed under an
                          // open copy.
                          found.Check(driver.TakesInput(TFaceWindow::Copy), "the dialog takes input again");
                          found.Check(!driver.TakesInput(TFaceWindow::Main), "the main window still takes none");
                          found.Equal(driver.CopyLists(false), driver.CarList(), "the lists show the loaded file");
                      }),
                      Do("choose 0 to 2", [](TFaceDriver& driver) { driver.ChooseCopyCars(0, 2); }),
                      Do("Kopíruj & Ulož", [](TFaceDriver& driver) { driver.CopyDialogButton(true); }),
                      When(TFaceWindow::Question),
                      ExpectBox(TFaceWindow::Question, BackupQuestion(files.Cars, files.Backup()), TFaceWindow::Main)},
                     Answer(TFaceKey::Escape, TFaceWindow::Message),
                     {ExpectBox(TFaceWindow::Message, CopiedRecordSavedMessage, TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("the body copied, the file read again", [bytes, files](TFaceDriver& driver, TFindings& found) {
                         // Built by hand from the bytes before: the body of car 0 is copied over
                         // that of car 2. The bytes of record 2 in front of RecordBodyOffset stay
                         // its own, and so does everything outside that record.
                         auto expected = bytes->Before;
                         const TVehicleFileBuilder builder = FourCars();
                         std::copy_n(bytes->Before.begin() + builder.Offset(0) + RecordBodyOffset, RecordBodySize,
                                     expected.begin() + builder.Offset(2) + RecordBodyOffset);
                         found.Check(ReadFileBytes(files.Cars) == expected, "car 0's body over car 2's");
                         // The copy moves the selection from car 0 to the destination, and the
                         // fields must show what that record holds now.
                         found.Equal(driver.SelectedCar(), 2, "the destination shown");
                         ExpectShown(driver, found, 2);
                         found.Check(driver.Focused() == TMainControl{TControlKind::CarList}, "the car list has the focus");
                         found.Check(driver.TakesInput(TFaceWindow::Main), "the main window takes input");
                     })}});
    }});

    // Escape and the close box cancel; each showing starts on the first cars,
    // where the dialog was left, with the lists of the file loaded now.
    cases.push_back({"TheCopyDialogCancelsAndStartsAfresh", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        // The place where one step leaves the dialog, kept for the later steps that wait for it
        // and compare with it.
        auto corner = std::make_shared<TRectPx>();
        return Join({OpenCars(files.Cars, 4),
                     {Do("Kopíruj", [bytes, files](TFaceDriver& driver) {
                          bytes->Before = ReadFileBytes(files.Cars);
                          driver.Click({TControlKind::CopyButton});
                      }),
                      When(TFaceWindow::Copy),
                      Do("choose 1 to 2, Escape", [](TFaceDriver& driver) {
                          // Both choices differ from the first cars, so a dialog that kept its
                          // last choice would fail the check of {0, 0} at the next showing.
                          driver.ChooseCopyCars(1, 2);
                          driver.Key(TFaceKey::Escape);
                      }),
                      When(TFaceWindow::Main),
                      Do("Kopíruj", [](TFaceDriver& driver) { driver.Click({TControlKind::CopyButton}); }),
                      When(TFaceWindow::Copy),
                      Expect("afresh, then moved and closed", [corner](TFaceDriver& driver, TFindings& found) {
                          found.Equal(driver.CopySelection(), TCopyChoice{0, 0}, "afresh on the first cars");
                          const TRectPx work = driver.WorkArea();
                          *corner = {work.Left + 30, work.Top + 40, 0, 0};
                          // The offsets 30 and 40 put the dialog away from any centred place, so a
                          // dialog centred again would be noticed. The size in `corner` stays 0,
                          // as only left and top are compared.
                          driver.MoveWindow(TFaceWindow::Copy, corner->Left, corner->Top);
                      }),
                      Until("moved", [corner](TFaceDriver& driver) {
                          return driver.Frame(TFaceWindow::Copy).Left == corner->Left;
                      }),
                      Do("the close box", [](TFaceDriver& driver) { driver.CloseBox(TFaceWindow::Copy); }),
                      When(TFaceWindow::Main)},
                     OpenCars(files.ShortRecord, 3),
                     {Do("Kopíruj", [](TFaceDriver& driver) { driver.Click({TControlKind::CopyButton}); }),
                      When(TFaceWindow::Copy),
                      Expect("where it was left, with the file loaded now", [corner](TFaceDriver& driver, TFindings& found) {
                          // A file with 3 cars was opened in between, so this one showing checks
                          // two things: the place must be the old one, the lists must be new.
                          const TRectPx frame = driver.Frame(TFaceWindow::Copy);
                          found.Check(frame.Left == corner->Left && frame.Top == corner->Top,
                                      "where it was left: " + Place(frame));
                          found.Equal(driver.CopyLists(false), driver.CarList(), "Z: lists the three cars");
                          found.Equal(driver.CopyLists(true), driver.CarList(), "Do: lists the three cars");
                      }),
                      Do("Zrušit", [](TFaceDriver& driver) { driver.CopyDialogButton(false); }),
                      When(TFaceWindow::Main),
                      Expect("nothing written", [bytes, files](TFaceDriver&, TFindings& found) {
                          // The dialog was left three times, by Escape, by the close box and by
                          // its own button. The bytes are compared once, after all three.
                          found.Check(ReadFileBytes(files.Cars) == bytes->Before, "the file is as it was");
                          found.Check(!std::filesystem::exists(FsPath(files.Backup())), "no backup");
                      })}});
    }});

    // A record too short for a whole body can be neither side of a copy:
    // refused once the dialog has closed, before the backup question, and
    // nothing is written.
    cases.push_back({"CopyRefusesShortRecords", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        return Join({OpenCars(files.ShortRecord, 3),
                     {Do("Kopíruj", [bytes, files](TFaceDriver& driver) {
                          bytes->Before = ReadFileBytes(files.ShortRecord);
                          driver.Click({TControlKind::CopyButton});
                      }),
                      When(TFaceWindow::Copy),
                      Do("choose 1 to 0, Kopíruj & Ulož", [](TFaceDriver& driver) {
                          // Car 1 is the short record of this file, here as the source. Car 0 is a
                          // different car, so the refusal cannot be the one for copying a car onto
                          // itself.
                          driver.ChooseCopyCars(1, 0);
                          driver.CopyDialogButton(true);
                      }),
                      When(TFaceWindow::Message),
                      Expect("the refusal", [](TFaceDriver& driver, TFindings& found) {
                          // The name comes from the editor's list while the case runs, and the
                          // needed size is FullRecordSize, so the whole text of the refusal can be
                          // compared.
                          const std::string text =
                              CopyRecordTooShortMessage(driver.Presenter().Editor().ListTexts()[1], FullRecordSize);
                          found.Equal(driver.TopText(), text, "text " + driver.TopText());
                          found.Equal(driver.TopOwner(), TFaceWindow::Main, "owned by the main window");
                          found.Check(!driver.Visible(TFaceWindow::Copy), "the dialog has closed");
                      })},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("nothing written", [bytes, files](TFaceDriver&, TFindings& found) {
                         found.Check(ReadFileBytes(files.ShortRecord) == bytes->Before, "the file is as it was");
                     })}});
    }});

    // Modeless: the main window goes on taking input; centred over the main
    // window the first time, then where it was left; one box only.
    cases.push_back({"TheAboutBoxOpensOverTheMainWindowThenWhereLeft", [](const TContractFiles& files) {
        auto corner = std::make_shared<TRectPx>();
        return Join({OpenCars(files.Cars, 4), {
            Do("move the main window", [](TFaceDriver& driver) {
                // Moved off the centre so that "over the main window" and "centred on the screen"
                // are different places.
                const TRectPx work = driver.WorkArea();
                driver.MoveWindow(TFaceWindow::Main, work.Left + 10, work.Top + 10);
            }),
            Until("moved", [](TFaceDriver& driver) { return driver.Frame(TFaceWindow::Main).Left == driver.WorkArea().Left + 10; }),
            Do("Pomoc > Info", [](TFaceDriver& driver) { driver.Menu(TMenuItem::About); }),
            Until("the about box shown", [](TFaceDriver& driver) { return driver.Visible(TFaceWindow::About); }),
            Expect("over the main window", [corner](TFaceDriver& driver, TFindings& found) {
                const TRectPx main = driver.Frame(TFaceWindow::Main);
                const TRectPx frame = driver.Frame(TFaceWindow::About);
                const TRectPx over = CentredPlace({frame.Width, frame.Height}, main, driver.WorkArea());
                found.Check(Near(frame, over), "over the main window: " + Place(frame) + ", not " + Place(over));
                // Here the about box differs from the copy dialog: the main window must go on
                // taking input while the box is shown.
                found.Check(driver.TakesInput(TFaceWindow::Main), "the main window takes input");
                const TRectPx work = driver.WorkArea();
                *corner = {work.Left + 50, work.Top + 60, 0, 0};
                // Set away from the centred place, so that the second showing tells a remembered
                // place from one worked out again.
                driver.MoveWindow(TFaceWindow::About, corner->Left, corner->Top);
            }),
            Until("moved", [corner](TFaceDriver& driver) { return driver.Frame(TFaceWindow::About).Left == corner->Left; }),
            // A message is modal over the about box too.
            Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
            When(TFaceWindow::Message),
            Expect("the about box takes no input", [](TFaceDriver& driver, TFindings& found) {
                found.Check(!driver.TakesInput(TFaceWindow::About), "the about box takes no input under a message");
            }),
            Do("OK", [](TFaceDriver& driver) { driver.Key(TFaceKey::Enter); }),
            Until("the about box takes input again", [](TFaceDriver& driver) {
                // Top alone would not do: with the about box open and no message, the main window
                // is the one on top, so the box is asked about separately.
                return driver.Top() == TFaceWindow::Main && driver.TakesInput(TFaceWindow::About);
            }),
            Do("the close box", [](TFaceDriver& driver) { driver.CloseBox(TFaceWindow::About); }),
            Until("hidden", [](TFaceDriver& driver) { return !driver.Visible(TFaceWindow::About); }),
            Do("Pomoc > Info", [](TFaceDriver& driver) { driver.Menu(TMenuItem::About); }),
            Until("shown again", [](TFaceDriver& driver) { return driver.Visible(TFaceWindow::About); }),
            Expect("where it was left", [corner](TFaceDriver& driver, TFindings& found) {
                const TRectPx frame = driver.Frame(TFaceWindow::About);
                found.Check(frame.Left == corner->Left && frame.Top == corner->Top, "where it was left: " + Place(frame));
                // Closed here, as the check at the end of a case does not look for an about box
                // beside the main window and would leave it open.
                driver.CloseBox(TFaceWindow::About);
            })}});
    }});

    // A dialog over a main window at the screen's edge is moved inside the
    // work area, on every side.
    cases.push_back({"ADialogOverAWindowAtTheScreensEdgeStaysOnTheScreen", [](const TContractFiles&) {
        return std::vector<TStep>{
            Do("move the main window to the bottom right", [](TFaceDriver& driver) {
                const TRectPx work = driver.WorkArea();
                const TRectPx main = driver.Frame(TFaceWindow::Main);
                // Leaves only a third of the main window inside the work area. With a work area
                // 1920 wide from 0 and a window 600 wide, the left edge goes to 1720 and the
                // window's centre to 2020, past the edge, so a dialog simply centred there would
                // be off the screen.
                driver.MoveWindow(TFaceWindow::Main, work.Left + work.Width - main.Width / 3,
                                  work.Top + work.Height - main.Height / 3);
            }),
            Until("moved", [](TFaceDriver& driver) {
                // Waits for the right half and not for the exact place, which a window manager may
                // adjust.
                return driver.Frame(TFaceWindow::Main).Left > driver.WorkArea().Left + driver.WorkArea().Width / 2;
            }),
            Do("Pomoc > Info", [](TFaceDriver& driver) { driver.Menu(TMenuItem::About); }),
            Until("the about box shown", [](TFaceDriver& driver) { return driver.Visible(TFaceWindow::About); }),
            Expect("inside the work area", [](TFaceDriver& driver, TFindings& found) {
                const TRectPx frame = driver.Frame(TFaceWindow::About);
                const TRectPx work = driver.WorkArea();
                // Uses the main window's frame as it is now, so the expected place holds wherever
                // the window ended up after the move.
                const TRectPx inside =
                    CentredPlace({frame.Width, frame.Height}, driver.Frame(TFaceWindow::Main), work);
                found.Check(Near(frame, inside), "on the screen: " + Place(frame) + ", not " + Place(inside));
                driver.CloseBox(TFaceWindow::About);
            })};
    }});

    // Another program changes the file while the window shows it: once the
    // window is activated, within a second, it shows the new values, keeps
    // the typed one, and the save writes that one against the file as it is.
    cases.push_back({"AnOutsideChangeIsOnShowOnceTheWindowIsActivated", [](const TContractFiles& files) {
        auto since = std::make_shared<std::chrono::steady_clock::time_point>();
        auto bytes = std::make_shared<TBytes>();
        return Join({OpenCars(files.Cars, 4),
                     {Do("type 150, another program writes the file", [files](TFaceDriver& driver) {
                          // Typed before the file changes and into a field that the other write
                          // leaves alone, so reading the file again has a typed value to keep.
                          driver.TypeOver(HitPoints, U"150");
                          // Replaces the whole file by the same four cars with two other values
                          // for car 0: weight 1500 where it was 1100, and TurnRadius 7.5.
                          // HitPoints stays as it was.
                          FourCars().SetFloat(0, FieldRecordOffset(Weight), 1500.0f).SetFloat(0, FieldRecordOffset(TurnRadius), 7.5f)
                              .Save(files.Cars);
                      }),
                      Do("activate the window", [since](TFaceDriver& driver) {
                          *since = std::chrono::steady_clock::now();
                          // The clock has been started just before this, so the time to notice the
                          // change and to show it both count.
                          driver.ActivateMain();
                      }),
                      Until("the new weight on show",
                            [](TFaceDriver& driver) { return driver.FieldText(Weight) == "1500"; }),
                      Expect("within a second, the typed value kept", [since, bytes, files](TFaceDriver& driver,
                                                                                          TFindings& found) {
                          // The wait before this step allows the full step deadline. A value that
                          // comes after two seconds therefore passes the wait and is reported here
                          // as too slow.
                          found.Check(std::chrono::steady_clock::now() - *since < std::chrono::seconds(1),
                                      "on show within a second");
                          const char separator = driver.Presenter().DecimalSeparator();
                          found.Equal(driver.FieldText(TurnRadius), std::string{'7', separator, '5'},
                                      "TurnRadius shows " + driver.FieldText(TurnRadius));
                          found.Equal(driver.FieldText(HitPoints), std::string("150"), "the typed value");
                          // Read after the other program's write, so the comparison after the save
                          // expects its 1500 and 7.5 to be kept.
                          bytes->Before = ReadFileBytes(files.Cars);
                      }),
                      Do("Ulož", [](TFaceDriver& driver) { driver.Click({TControlKind::SaveButton}); }),
                      When(TFaceWindow::Question)},
                     Answer(TFaceKey::Escape, TFaceWindow::Message),
                     {ExpectBox(TFaceWindow::Message, RecordSavedMessage, TFaceWindow::Main)},
                     Answer(TFaceKey::Enter, TFaceWindow::Main),
                     {Expect("only the typed value written", [bytes, files](TFaceDriver&, TFindings& found) {
                         // A save that wrote the values the window had loaded first would put 1100
                         // back as the weight and fail here.
                         found.Check(ReadFileBytes(files.Cars) ==
                                         Patched(bytes->Before, At(0, HitPoints), LittleEndianFloat(150.0f)),
                                     "the file as it was, with the typed value");
                     })}});
    }});

    // Each way of leaving values typed and not saved asks first; No keeps
    // every typed value, the car and the file.
    cases.push_back({"TheDiscardQuestionComesAndNoKeepsTheTypedValues", [](const TContractFiles& files) {
        auto bytes = std::make_shared<TBytes>();
        auto fwd = std::make_shared<bool>();
        std::vector<TStep> steps = Join(
            {OpenCars(files.Cars, 4),
             {Do("type 1300, tick FWDonoff", [bytes, fwd, files](TFaceDriver& driver) {
                 bytes->Before = ReadFileBytes(files.Cars);
                 driver.TypeOver(Weight, U"1300");
                 // The click turns the box over from whatever the file gave it. The state after it
                 // is remembered and not assumed, so the case does not depend on the stored value.
                 driver.Click({TControlKind::Field, FWDField});
                 *fwd = driver.Checked(FWDField);
             })}});
        // Each list of steps ends with the action that must bring the question. For the copy that
        // is the dialog's button, not its opening, so two cars are chosen and confirmed first.
        const std::vector<std::pair<std::string, std::vector<TStep>>> ways = {
            {"another car", {Do("car 2", [](TFaceDriver& driver) { driver.ChooseCar(2); })}},
            {"Otevřít", OpenFile(files.ShortRecord)},
            {"a dropped file", {Do("drop", [files](TFaceDriver& driver) { driver.DropFiles({files.ShortRecord}); })}},
            {"Ukončit", {Do("Soubor > Ukončit", [](TFaceDriver& driver) { driver.Menu(TMenuItem::Exit); })}},
            {"the close box", {Do("the close box", [](TFaceDriver& driver) { driver.CloseBox(TFaceWindow::Main); })}},
            {"Kopíruj",
             {Do("Kopíruj", [](TFaceDriver& driver) { driver.Click({TControlKind::CopyButton}); }),
              When(TFaceWindow::Copy), Do("choose 1 to 2, Kopíruj & Ulož", [](TFaceDriver& driver) {
                  driver.ChooseCopyCars(1, 2);
                  driver.CopyDialogButton(true);
              })}},
        };
        for (const auto& [name, act] : ways) {
            // Every way starts from the state the one before it left, which is the same each time
            // because No must change nothing.
            steps.insert(steps.end(), act.begin(), act.end());
            steps.push_back(When(TFaceWindow::Question));
            // The discard question and the backup question are the same kind of window, so the
            // text is what tells that the right one came.
            steps.push_back(Expect(name + ": the question", [](TFaceDriver& driver, TFindings& found) {
                // The question names the car whose values would be lost, car 0, not the one that
                // was chosen.
                const std::string car = driver.Presenter().Editor().ListTexts()[0];
                found.Equal(driver.TopText(), DiscardTypedQuestion(car), "text " + driver.TopText());
                found.Equal(driver.TopOwner(), TFaceWindow::Main, "owned by " + WindowName(driver.TopOwner()));
            }));
            // Escape answers No, so the main window must come back with no further box.
            for (TStep& step : Answer(TFaceKey::Escape, TFaceWindow::Main)) steps.push_back(std::move(step));
            steps.push_back(Expect(name + ": No keeps them", [bytes, fwd, files](TFaceDriver& driver, TFindings& found) {
                found.Equal(driver.FieldText(Weight), std::string("1300"), "the typed weight");
                found.Equal(driver.Checked(FWDField), *fwd, "the ticked box");
                found.Equal(driver.SelectedCar(), 0, "the car");
                found.Equal(driver.CarList().size(), std::size_t{4}, "the cars");
                found.Equal(driver.Presenter().Editor().FileName, files.Cars, "the file");
                // Matters for Ukončit and the close box, which would have closed the window on a
                // Yes.
                found.Check(driver.Visible(TFaceWindow::Main), "the window is open");
                found.Check(ReadFileBytes(files.Cars) == bytes->Before, "nothing written");
            }));
        }
        return steps;
    }});

    cases.push_back({"F10OpensTheMenu", [](const TContractFiles&) {
        return std::vector<TStep>{Do("F10", [](TFaceDriver& driver) { driver.Key(TFaceKey::F10); }),
                                  Until("the menu open", [](TFaceDriver& driver) { return driver.MenuOpen(); }),
                                  // Escape closes an open menu, then leaves the menu bar.
                                  Until("the menu closed by Escape", [](TFaceDriver& driver) {
                                      // This condition acts as well as asks: each poll that finds
                                      // the menu open presses Escape once and tries again about 10
                                      // ms later. It therefore does not matter how many presses
                                      // are needed.
                                      if (!driver.MenuOpen()) return true;
                                      driver.Key(TFaceKey::Escape);
                                      return false;
                                  })};
    }});

    return cases;
}

}  // namespace

std::string WindowName(TFaceWindow window) {
    // With no default label a compiler can warn about an enumerator that has no name here. These
    // texts go into step names and findings.
    switch (window) {
        case TFaceWindow::None: return "no window";
        case TFaceWindow::Main: return "the main window";
        case TFaceWindow::Copy: return "the copy dialog";
        case TFaceWindow::About: return "the about box";
        // Stands for the discard question too, which comes in the same kind of window.
        case TFaceWindow::Question: return "the backup question";
        case TFaceWindow::Message: return "a message";
        case TFaceWindow::Error: return "the error display";
        case TFaceWindow::OpenDialog: return "the open dialog";
    }
    return "?";
}

// Replaces the last four characters: "cars.bin" becomes "cars.bak". Cars must therefore end in a
// point and three letters, as MakeContractFiles names it.
std::string TContractFiles::Backup() const { return Cars.substr(0, Cars.size() - 4) + ".bak"; }

void TFindings::Check(bool ok, const std::string& what) {
    // A failed check is noted and the case goes on, so one run can report several. Step is set by
    // the runner before each action, and a finding reads as "step: what".
    if (!ok) Failures.push_back(Step + ": " + what);
}

const std::vector<TContractCase>& ContractCases() {
    // Built on the first call and kept, so the reference and the cases in it stay valid until the
    // program ends.
    static const std::vector<TContractCase> cases = MakeCases();
    return cases;
}

// Writes the files that the cases open and names one that is not written, Missing. A second call
// for the same folder writes the files anew but does not remove a backup made since.
TContractFiles MakeContractFiles(const std::string& folder) {
    TContractFiles files;
    files.Folder = folder;
    files.Cars = folder + Separator + "cars.bin";
    files.ShortRecord = folder + Separator + "short.bin";
    files.Empty = folder + Separator + "empty.bin";
#ifdef _WIN32
    // The '&' in the name would show if a message took it for an access key. Windows allows no '<'
    // in file names, so the name there goes without it.
    files.Missing = folder + Separator + "a&b.bin";
#else
    // The '<' would show as well if a message took its text for markup.
    files.Missing = folder + Separator + "a&b<c.bin";
#endif
    FourCars().Save(files.Cars);
    TVehicleFileBuilder shortRecord;
    shortRecord.AddCar("fordtco");
    // The 700 makes this record too short for a whole body, which the copy must refuse. The full
    // records around it show that one short record does not keep a file from opening.
    shortRecord.AddCar("miller", 700);
    shortRecord.AddCar("alfa");
    shortRecord.Save(files.ShortRecord);
    WriteFileBytes(files.Empty, {});
    return files;
}

namespace {

// The window still open over the main window: the one on top, else a dialog
// shown while the main window takes input, whose event loop would otherwise
// never end.
TFaceWindow OpenWindow(TFaceDriver& driver) {
    // Asks for the top window first, so with one dialog over another the upper one is closed
    // first.
    const TFaceWindow top = driver.Top();
    if (top != TFaceWindow::Main && top != TFaceWindow::None) return top;
    // The about box is not in this list, as it may stay open beside the main window without
    // holding up its event loop.
    for (const TFaceWindow window : {TFaceWindow::Copy, TFaceWindow::Question, TFaceWindow::Message,
                                     TFaceWindow::Error, TFaceWindow::OpenDialog})
        if (driver.Visible(window)) return window;
    return TFaceWindow::None;
}

}  // namespace

std::vector<std::string> RunContractCase(TFaceDriver& driver, const TContractCase& contractCase,
                                         const TContractFiles& files) {
    // Kept in a local for the whole run, since the poll refers to single steps in it while modal
    // windows are open.
    const std::vector<TStep> steps = contractCase.Steps(files);
    TFindings found;
    std::size_t next = 0;
    bool done = false;
    bool aborting = false;
    auto since = std::chrono::steady_clock::now();
    // The poll holds references to the locals of this function, so none may be left scheduled when
    // it returns. Each call schedules at most one other, and the calls that set `done` schedule
    // none.
    std::function<void()> poll = [&] {
        if (done) return;
        if (aborting) {
            // Closes the open windows one by one until the main window is back.
            const TFaceWindow open = OpenWindow(driver);
            if (open == TFaceWindow::None) {
                done = true;
                return;
            }
            // One window for each poll, with a pause of 10 ms before looking again, as a close may
            // take a moment or bring up another window.
            driver.CloseBox(open);
            driver.After(10, poll);
            return;
        }
        // All steps have run, but the case ends well only with the main window on top and no
        // dialog open. A window left over is noted as a finding and then closed, so that the next
        // case does not begin under it.
        if (next == steps.size()) {
            const TFaceWindow open = OpenWindow(driver);
            if (driver.Top() == TFaceWindow::Main && open == TFaceWindow::None) {
                done = true;
                return;
            }
            found.Step = "the end";
            found.Check(false, WindowName(open != TFaceWindow::None ? open : driver.Top()) + " is still open");
            aborting = true;
            driver.After(10, poll);
            return;
        }
        const TStep& step = steps[next];
        // The deadline is looked at only while the condition is false, so a condition that holds
        // at last is accepted even if it came late.
        if (step.Ready && !step.Ready(driver)) {
            if (std::chrono::steady_clock::now() - since > StepDeadline) {
                found.Step = step.Name;
                found.Check(false, "never came; " + WindowName(driver.Top()) + " takes input");
                // The remaining steps are given up, as they build on the state that did not come.
                // The poll scheduled below then takes the branch that closes windows.
                aborting = true;
            }
            driver.After(10, poll);
            return;
        }
        // Moved on before the action runs, as the action may open a modal window whose event loop
        // polls again before Run returns. That poll must find the next step, not this one a second
        // time.
        ++next;
        // The time that the action itself takes counts towards the wait of the step after it.
        since = std::chrono::steady_clock::now();
        // Scheduled first: if the step opens a modal window, the next one
        // runs in its event loop.
        driver.After(10, poll);
        if (step.Run) {
            found.Step = step.Name;
            // For a modal window this may return only after later steps have run in its event
            // loop, so nothing that relies on `next` or `since` may follow it.
            step.Run(driver, found);
        }
    };
    // Scheduled and not called directly, so that the first step already runs inside the event loop
    // that RunUntil starts.
    driver.After(0, poll);
    driver.RunUntil([&] { return done; });
    // An empty list means that the case passed.
    return found.Failures;
}

}  // namespace ombrelux::test
