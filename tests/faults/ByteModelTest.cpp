// Random saves and copies on random vehicle files, checked after every step
// against a plain model of the file's bytes: the model writes each changed
// value's 4 bytes or flag byte at its offset, and a copy's 1748 body bytes;
// the file must equal it and keep its size.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>

#include "edit/Editor.h"
#include "platform/Exception.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using TRandom = std::mt19937;

// Each seed makes one file and runs its 40 steps on it in turn, each step starting from the bytes
// the last one left. The seeds are fixed, so the seed and step named in a failure lead back to the
// same state.
constexpr int Seeds = 30;
constexpr int StepsPerSeed = 40;

int Uniform(TRandom& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool Chance(TRandom& random, double p) { return std::bernoulli_distribution(p)(random); }

// Half the values come from the list, the other half are arbitrary bit patterns. Many listed
// values show less than they hold, such as 0.99 in an integer field, so a needless write of the
// shown text would alter the bytes.
float RandomStoredValue(TRandom& random) {
    static const float Odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -0.0f, std::numeric_limits<float>::denorm_min(), 3e9f, 1234.7f, 0.99f, -5.5f,
                                1e-5f, 12345678.0f, 3.7f};
    if (Chance(random, 0.5)) return Odd[Uniform(random, 0, static_cast<int>(std::size(Odd)) - 1)];
    return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
}

TVehicleFileBuilder RandomFile(TRandom& random) {
    static const std::int32_t Lengths[] = {1780, 1780, 1780, 1780, 1781, 1800, 2000, 548, 1000};
    static const char* const Names[] = {"fordtco", "taxi", "Flamer", "miller", "nobody knows"};
    TVehicleFileBuilder builder;
    const int count = Uniform(random, 1, 5);
    // Repeating 1780 in the list gives it four chances in nine. The lengths 548 and 1000 make
    // records too short for a copy, which RandomCopy expects to be refused.
    for (int car = 0; car < count; ++car) {
        builder.AddCar(Names[Uniform(random, 0, 4)], Lengths[Uniform(random, 0, static_cast<int>(std::size(Lengths)) - 1)]);
        // The raw name is 32 equal bytes from 1 to 255, so it holds no zero byte that could end
        // it.
        if (Chance(random, 0.2)) builder.SetRawName(car, Bytes(32, static_cast<std::uint8_t>(Uniform(random, 1, 255))));
        for (const TValueField& field : ValueFields)
            if (Chance(random, 0.3)) builder.SetFloat(car, field.RecordOffset, RandomStoredValue(random));
        for (const TFlagField& flag : FlagFields) {
            // Two bytes in six are 2 or 255, which no check state equals; a save of such a car
            // counts as changed even if nobody touched the form.
            static const std::uint8_t FlagBytes[] = {0, 1, 0, 1, 2, 255};
            builder.SetByte(car, flag.RecordOffset, FlagBytes[Uniform(random, 0, 5)]);
        }
    }
    builder.SetHeaderBytes(static_cast<std::uint32_t>(random()));
    builder.SetTrailer(Bytes(static_cast<std::size_t>(Uniform(random, 0, 64)), 0x5A));
    return builder;
}

// A text typed into a value edit, and the float32 it stands for (nothing for
// a text that is not a number). The values are parsed here by strtod; with
// at most 3 decimals below 100000 the double lies far from any float32
// rounding boundary, so rounding it again gives the nearest float32.
struct TTypedText {
    std::string Text;
    std::optional<float> Value;
};

TTypedText RandomText(TRandom& random, char separator) {
    switch (Uniform(random, 0, 3)) {
    case 0: {
        const int whole = Uniform(random, -99999, 99999);
        return {std::to_string(whole), static_cast<float>(whole)};
    }
    case 1: {
        const std::string whole = std::to_string(Uniform(random, 0, 99999));
        std::string decimals = std::to_string(Uniform(random, 0, 999));
        // Up to two zeros go in front, so 7 may become 007. Without them a fraction such as .05
        // could never come up.
        decimals.insert(0, static_cast<std::size_t>(Uniform(random, 0, 2)), '0');
        // The value is parsed from a text with a point, while the returned text carries the form's
        // separator.
        const double value = std::strtod((whole + "." + decimals).c_str(), nullptr);
        return {whole + separator + decimals, static_cast<float>(value)};
    }
    // None of these is a number under the separator in use: with a point, "1,5" and "1..2" must
    // both be refused.
    case 2: {
        const std::string other = separator == '.' ? "1,5" : "3.8";
        const std::string twice = std::string("1") + separator + separator + "2";
        const std::string invalid[] = {"", "abc", "-", twice, other};
        return {invalid[Uniform(random, 0, 4)], std::nullopt};
    }
    // In a field that already shows "0", this text is no change and the stored bytes stay, even if
    // they hold 0.99 in an integer field. Elsewhere it writes 0.
    default:
        return {"0", 0.0f};
    }
}

// Keeps the file on disk, the editor's records and Model in step. Load has to run first, since the
// other methods index Offsets and Lengths, which it fills. Each random step updates Model by the
// expected rules and runs the editor's command; CheckAgainstTheModel then compares all three.
class ByteModelTest : public ::testing::Test {
protected:
    void Load(const TVehicleFileBuilder& builder) {
        Model = builder.Bytes();
        WriteFileBytes(Path, Model);
        Editor = std::make_unique<TEditor>(Dialogs);
        Editor->DecimalSeparator = Separator;
        ASSERT_TRUE(Editor->OpenFile(Path));
        // Offsets are taken once per file, because neither a save nor a copy may move a record;
        // the check after each step holds the editor to them.
        Offsets = Editor->RecordOffsets();
        Lengths.clear();
        for (const TCarRecord& record : Editor->Records()) Lengths.push_back(record.RecordLength());
    }

    float ModelFloat(int car, std::int32_t recordOffset) const {
        return Float32FromBytes(Model.data() + Offsets[static_cast<std::size_t>(car)] + recordOffset);
    }
    // Overwrites in place, so Model keeps its size and can show up a file that grew or shrank.
    void ModelWrite(int car, std::int32_t recordOffset, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(),
                  Model.begin() + Offsets[static_cast<std::size_t>(car)] + recordOffset);
    }

    // A save of random changes to a random car; the model takes the writes
    // the save must make, in field order, up to a text that is no number.
    void RandomSave(TRandom& random, const std::string& trace) {
        const int car = Uniform(random, 0, static_cast<int>(Offsets.size()) - 1);
        TFormContents form = Editor->FormShowing(car);
        // A row drawn twice keeps its last text, both here and in the form, so the two agree.
        std::map<int, TTypedText> typed;
        for (int changes = Uniform(random, 0, 4); changes > 0; --changes) {
            const int row = Uniform(random, 0, ValueFieldCount - 1);
            typed[row] = RandomText(random, Separator);
            form.Texts[static_cast<std::size_t>(row)] = typed[row].Text;
        }
        if (Chance(random, 0.3)) form.RWDChecked = !form.RWDChecked;
        if (Chance(random, 0.3)) form.FWDChecked = !form.FWDChecked;

        bool changed = false;
        bool stops = false;
        for (int row = 0; row < ValueFieldCount && !stops; ++row) {
            const TValueField& field = ValueFields[static_cast<std::size_t>(row)];
            const std::string& text = form.Texts[static_cast<std::size_t>(row)];
            // The typed text is compared with the shown one before it is parsed. If 1234.7 shows
            // as "1234" and "1234" is typed, the row is skipped and the model keeps 1234.7.
            if (text == ValueText(field.Class, ModelFloat(car, field.RecordOffset), Separator)) continue;
            changed = true;
            ASSERT_TRUE(typed.contains(row)) << trace << ": an untouched row counts as changed";
            // The first text that is no number ends the writes but undoes none. With "12" in row
            // 0, "abc" in row 2 and "7" in row 5, only row 0 reaches the model.
            if (!typed[row].Value) {
                stops = true;
                break;
            }
            ModelWrite(car, field.RecordOffset, LittleEndianFloat(*typed[row].Value));
        }
        // Flags come after all values, so a save that stopped at a bad text writes neither of
        // them.
        for (const int flag : {RWDFlag, FWDFlag}) {
            const std::int32_t at = FlagFields[static_cast<std::size_t>(flag)].RecordOffset;
            const std::uint8_t state = (flag == RWDFlag ? form.RWDChecked : form.FWDChecked) ? 1 : 0;
            const std::uint8_t stored = Model[static_cast<std::size_t>(Offsets[static_cast<std::size_t>(car)] + at)];
            if (state == stored) continue;
            changed = true;
            if (!stops) ModelWrite(car, at, {state});
        }

        bool threw = false;
        try {
            const TSaveOutcome outcome = Editor->SaveCommand(car, form);
            EXPECT_EQ(outcome.Saved, changed) << trace;
            EXPECT_EQ(Dialogs.Shown.back(), changed ? RecordSavedMessage : NothingChangedMessage) << trace;
        } catch (const EConvertError&) {
            threw = true;
        }
        EXPECT_EQ(threw, stops) << trace;
    }

    void RandomCopy(TRandom& random, const std::string& trace) {
        const int source = Uniform(random, 0, static_cast<int>(Offsets.size()) - 1);
        const int destination = Uniform(random, 0, static_cast<int>(Offsets.size()) - 1);
        // A car is not copied onto itself, nor from or onto a short record.
        const bool copies = source != destination && Lengths[static_cast<std::size_t>(source)] >= 1780 &&
                            Lengths[static_cast<std::size_t>(destination)] >= 1780;
        if (copies) {
            // The range starts behind the 36 bytes that hold the length field and name, so the
            // destination keeps both. It ends at 1784, the 4 bytes of the length field plus 1780,
            // which is why both records need at least that length. Anything a longer destination
            // has behind it stays.
            const Bytes body(Model.begin() + Offsets[static_cast<std::size_t>(source)] + 36,
                             Model.begin() + Offsets[static_cast<std::size_t>(source)] + 1784);
            ModelWrite(destination, 36, body);
        }
        EXPECT_EQ(Editor->CopyCommand(source, destination), copies) << trace;
        if (source == destination) {
            // The whole list is compared, so a backup question before the message would fail as
            // well.
            EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{SameCarCopyMessage}) << trace;
        }
    }

    void CheckAgainstTheModel(const Bytes& before, bool backupAsked, const std::string& trace) {
        const Bytes file = ReadFileBytes(Path);
        // The size is checked first, so a file that changed its length is reported as such and the
        // ranges compared below stay inside it.
        ASSERT_EQ(file.size(), Model.size()) << trace << ": the file's size changed";
        ASSERT_EQ(file, Model) << trace;
        ASSERT_EQ(Editor->RecordOffsets(), Offsets) << trace;
        for (std::size_t car = 0; car < Offsets.size(); ++car) {
            const auto& held = Editor->Records()[car].Bytes;
            ASSERT_TRUE(std::equal(held.begin(), held.end(), file.begin() + Offsets[car]))
                << trace << ": car " << car << " in memory differs from the file";
        }
        if (backupAsked) {
            ASSERT_EQ(ReadFileBytes(BackupPath), before) << trace << ": the backup is not the file before the step";
        }
    }

    // Members are initialised in the order they stand here, so Dir must precede the two paths
    // built from it. Editor stands behind Dialogs and is therefore destroyed before the dialogs it
    // was given.
    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    std::string BackupPath = Dir.File("cars.bak");
    char Separator = '.';
    TScriptedDialogs Dialogs;
    std::unique_ptr<TEditor> Editor;
    Bytes Model;
    std::vector<std::int32_t> Offsets;
    std::vector<std::int32_t> Lengths;
};

TEST_F(ByteModelTest, RandomSavesAndCopiesWriteExactlyTheModelsBytes) {
    for (int seed = 1; seed <= Seeds; ++seed) {
        TRandom random(static_cast<TRandom::result_type>(seed));
        Separator = Chance(random, 0.3) ? ',' : '.';
        Load(RandomFile(random));
        for (int step = 0; step < StepsPerSeed; ++step) {
            const std::string trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Taken before the step alters Model. The previous check found the file equal to it,
            // so this is what a backup made now must contain.
            const Bytes before = Model;
            const bool yes = Chance(random, 0.25);
            Dialogs.Answers = {yes};
            Dialogs.Shown.clear();
            if (Chance(random, 0.7)) {
                RandomSave(random, trace);
            } else {
                RandomCopy(random, trace);
            }
            // A question is known by its "? " prefix. The prepared Yes counts only if the step
            // asked one; a refused copy may ask nothing, and then no backup is expected.
            const bool asked = !Dialogs.Shown.empty() && Dialogs.Shown.front().starts_with("? ");
            CheckAgainstTheModel(before, yes && asked, trace);
            // A failed ASSERT leaves only the helper it stands in, so the loop has to stop here,
            // or later steps would repeat the same mismatch.
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace ombrelux::test
