/*
 * Holds the field catalogue against the record layout: the expected offsets are written out once,
 * and the offset table, the field rows and FieldRecordOffset must agree. A field's number ties
 * these together and is also what FindField returns. The last tests check how a record reads its
 * name and its floats from raw bytes.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"

namespace ombrelux {
namespace {

TEST(FieldOffsets, TableInCatalogueOrder) {
    const std::array<std::int32_t, FieldCount> expected = {44,  88,  172, 136, 108, 112, 340, 344, 160,
                                                           120, 96,  52,  124, 68,  48,  56,  60,  64,
                                                           116, 72,  76,  80,  84,  128, 547, 428};
    EXPECT_EQ(FieldOffsets, expected);
}

TEST(FieldOffsets, EveryFieldIsFoundTheSameWayByTableAndByItsRow) {
    std::set<int> offsets;
    for (int field = 0; field < FieldCount; ++field) {
        EXPECT_TRUE(offsets.insert(FieldOffsets[static_cast<std::size_t>(field)]).second) << FieldName(field);
        const auto at = static_cast<std::size_t>(field);
        // Value fields are numbered first and the flags go on from ValueFieldCount, so a flag's
        // row is found by taking that count off.
        const std::int32_t row =
            field < ValueFieldCount ? ValueFields[at].RecordOffset : FlagFields[at - ValueFieldCount].RecordOffset;
        EXPECT_EQ(FieldOffsets[static_cast<std::size_t>(field)], row) << FieldName(field);
        EXPECT_EQ(FieldRecordOffset(field), row) << FieldName(field);
    }
}

TEST(FieldCatalogue, ValuesDoNotOverlapAndStayInsideTheHeldRecord) {
    std::set<int> bytes;
    for (int field = 0; field < FieldCount; ++field) {
        // A value is a four-byte float, a flag one byte. Weight at 44 takes bytes 44 to 47, so the
        // next field may start at 48; a byte taken twice makes insert return false.
        const int width = field < ValueFieldCount ? 4 : 1;
        for (int i = 0; i < width; ++i) {
            const int byte = FieldRecordOffset(field) + i;
            EXPECT_GE(byte, RecordBodyOffset);
            EXPECT_LT(byte, CarRecordSize);
            EXPECT_TRUE(bytes.insert(byte).second) << FieldName(field) << " overlaps at " << byte;
        }
    }
}

TEST(FieldCatalogue, FindsFieldsByName) {
    EXPECT_EQ(FindField("Weight"), 0);
    EXPECT_EQ(FindField("SpeedModifier"), 23);
    EXPECT_EQ(FindField("RWDonoff"), 24);
    EXPECT_EQ(FindField("FWDonoff"), 25);
    EXPECT_EQ(FindField("weight"), std::nullopt);
    EXPECT_EQ(FindField(""), std::nullopt);
}

TEST(TCarRecord, ReadsNamesWithAndWithoutTerminator) {
    TCarRecord record;
    const char name[] = "fordtco";
    std::copy(std::begin(name), std::end(name), record.Bytes.begin() + InternalNameOffset);
    EXPECT_EQ(record.InternalName(), "fordtco");

    // Filled up to the start of the body, the name has no terminator, and reading must stop after
    // its 32 bytes.
    std::fill(record.Bytes.begin() + InternalNameOffset, record.Bytes.begin() + RecordBodyOffset, 'x');
    EXPECT_EQ(record.InternalName(), std::string(32, 'x'));
}

TEST(TCarRecord, FloatsAreLittleEndian) {
    TCarRecord record;
    // 1500.0f is 0x44BB8000, so its low byte, 00, comes first.
    record.SetFloat(44, 1500.0f);
    EXPECT_EQ(record.Bytes[44], 0x00);
    EXPECT_EQ(record.Bytes[45], 0x80);
    EXPECT_EQ(record.Bytes[46], 0xBB);
    EXPECT_EQ(record.Bytes[47], 0x44);
    EXPECT_EQ(record.FloatAt(44), 1500.0f);
}

}  // namespace
}  // namespace ombrelux
