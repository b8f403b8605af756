/*
 * Looks through car records for values that are readable but doubtful, and returns a warning for
 * each finding without changing anything. CheckValues runs CheckRecord on one record after another
 * and joins the results. Within a record the drive flags come first, then the values that are not
 * finite, then the comparisons. The comparisons skip values that are not finite, so that these are
 * not reported a second time.
 */
#include "tune/ValueCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "data/FieldCatalogue.h"
#include "platform/NumberText.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

float Value(const TCarRecord& record, int field) { return record.FloatAt(FieldRecordOffset(field)); }

// The result is dereferenced unchecked, so the name must be one that the catalogue holds.
int Field(std::string_view name) { return *FindField(name); }

// Engine speeds that must not be above the next one: idle, the power band's
// start, its peak and its end; the red line and the maximum.
const std::vector<std::pair<int, int>>& SpeedOrder() {
    // Built on the first call and kept, so the names are not looked up again for each record.
    // RedLineRPM and MaxRPM are a pair of their own: nothing here compares them with the power
    // band.
    static const std::vector<std::pair<int, int>> order = {
        {Field("IdleRPM"), Field("PowerBandRPMlo")},
        {Field("PowerBandRPMlo"), Field("PowerBandPeakRPM")},
        {Field("PowerBandPeakRPM"), Field("PowerBandRPMhi")},
        {Field("RedLineRPM"), Field("MaxRPM")},
    };
    return order;
}

const std::vector<int>& MustBePositive() {
    static const std::vector<int> fields = {Field("Weight"), Field("HitPoints"), Field("Gears")};
    return fields;
}

std::vector<TValueWarning> CheckRecord(const TCarRecord& record, int index) {
    std::vector<TValueWarning> warnings;
    std::uint8_t flags[FlagFieldCount]{};
    for (const int field : {RWDField, FWDField}) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        // The flag fields follow the value fields in the catalogue, so taking off ValueFieldCount
        // gives the index that RWDFlag and FWDFlag use.
        flags[field - ValueFieldCount] = byte;
        if (byte > 1)
            warnings.push_back({index,
                                "flag-value",
                                {field},
                                ValueWarning::FlagNotBit(std::string(FieldName(field)), byte)});
    }
    // Compared with 0 and not with 1: a byte of 2 draws "flag-value" above but still counts as a
    // drive here.
    if (flags[RWDFlag] == 0 && flags[FWDFlag] == 0)
        warnings.push_back({index, "no-drive", {RWDField, FWDField}, ValueWarning::NoDrive(std::string(FieldName(RWDField)), std::string(FieldName(FWDField)))});
    for (int field = 0; field < ValueFieldCount; ++field) {
        const float value = Value(record, field);
        if (!std::isfinite(value))
            warnings.push_back({index,
                                "not-finite",
                                {field},
                                ValueWarning::NotFinite(std::string(FieldName(field)),
                                                        FloatToStrGeneral(value, 7, ToolDecimalSeparator))});
    }
    for (const auto& [lower, upper] : SpeedOrder()) {
        const float low = Value(record, lower);
        const float high = Value(record, upper);
        // Equal speeds pass: 6000 followed by 6000 gives nothing, 6500 followed by 6000 warns.
        if (std::isfinite(low) && std::isfinite(high) && low > high)
            warnings.push_back({index,
                                "rpm-order",
                                {lower, upper},
                                ValueWarning::SpeedOrder(std::string(FieldName(lower)), ShortestFloat32Text(low),
                                                         std::string(FieldName(upper)), ShortestFloat32Text(high))});
    }
    for (const int field : MustBePositive()) {
        const float value = Value(record, field);
        // Zero warns as well as negative values.
        if (std::isfinite(value) && value <= 0)
            warnings.push_back(
                {index,
                 "not-positive",
                 {field},
                 ValueWarning::NotPositive(std::string(FieldName(field)), ShortestFloat32Text(value))});
    }
    return warnings;
}

}  // namespace

std::vector<TValueWarning> CheckValues(const std::vector<TCarRecord>& records) {
    std::vector<TValueWarning> warnings;
    for (std::size_t index = 0; index < records.size(); ++index) {
        // The position in the vector becomes the warning's Index, so a caller that passes only
        // some of the records gets positions among those.
        auto found = CheckRecord(records[index], static_cast<int>(index));
        warnings.insert(warnings.end(), found.begin(), found.end());
    }
    return warnings;
}

}  // namespace ombrelux
