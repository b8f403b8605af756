/*
 * Builds cars in memory, without saving a file, and compares what CheckValues reports with the
 * exact warnings expected. RecordOf turns a car of the builder into the record that CheckValues
 * takes, and a warning's Index is the car's place in the vector passed.
 */
#include "tune/ValueCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "data/FieldCatalogue.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux {
namespace {

// The builder must hold at least CarRecordSize bytes for the car, since copy_n checks no length.
TCarRecord RecordOf(const test::TVehicleFileBuilder& builder, int car) {
    TCarRecord record;
    std::copy_n(builder.RecordBytes(car).begin(), CarRecordSize, record.Bytes.begin());
    return record;
}

// Each warning names its own record, and a record's warnings come in the
// order of their kinds, whatever the order of the fields.
TEST(ValueCheckTest, WarningsNameTheirRecordAndComeInTheOrderOfTheirKinds) {
    const int gears = *FindField("Gears");
    const int idle = *FindField("IdleRPM");
    const int hitPoints = *FindField("HitPoints");
    test::TVehicleFileBuilder builder;
    for (const char* name : {"alfa", "bmw", "cord"}) builder.AddCar(name);
    // Car 0 breaks three rules, set here in another order than their warnings come in; car 1 stays
    // as built and must yield none.
    builder.SetFloat(0, FieldRecordOffset(gears), 0).SetFloat(0, FieldRecordOffset(idle), 9000);
    builder.SetByte(0, FieldRecordOffset(RWDField), 0).SetByte(0, FieldRecordOffset(FWDField), 0);
    builder.SetFloat(2, FieldRecordOffset(hitPoints), std::numeric_limits<float>::quiet_NaN());
    builder.SetByte(2, FieldRecordOffset(FWDField), 2);
    std::vector<TCarRecord> records;
    for (int i = 0; i < 3; ++i) records.push_back(RecordOf(builder, i));

    const std::vector<TValueWarning> warnings = CheckValues(records);
    struct TExpected {
        int Index;
        // A std::string, so that EXPECT_EQ compares the characters of Kind and not two pointers.
        std::string Kind;
        std::vector<int> Fields;
    };
    const std::vector<TExpected> expected = {
        {0, "no-drive", {RWDField, FWDField}},
        {0, "rpm-order", {idle, *FindField("PowerBandRPMlo")}},
        {0, "not-positive", {gears}},
        {2, "flag-value", {FWDField}},
        {2, "not-finite", {hitPoints}},
    };
    // A wrong count ends the test here, which keeps the indexing below, up to warnings[4], in
    // range.
    ASSERT_EQ(warnings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(warnings[i].Index, expected[i].Index) << i;
        EXPECT_EQ(warnings[i].Kind, expected[i].Kind) << i;
        EXPECT_EQ(warnings[i].Fields, expected[i].Fields) << i;
    }
    EXPECT_EQ(warnings[4].Message, "HitPoints is NAN, not a finite number");
}

// A speed that is no number is told as such, not compared with its neighbours.
TEST(ValueCheckTest, ASpeedThatIsNoNumberIsNotOrdered) {
    test::TVehicleFileBuilder builder;
    builder.AddCar("alfa");
    const float infinity = std::numeric_limits<float>::infinity();
    builder.SetFloat(0, FieldRecordOffset(*FindField("PowerBandPeakRPM")), infinity);
    const std::vector<TValueWarning> warnings = CheckValues({RecordOf(builder, 0)});
    // Infinity lies above any finite speed, so an order check that took it in could add a second
    // warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_STREQ(warnings[0].Kind, "not-finite");
}

}  // namespace
}  // namespace ombrelux
