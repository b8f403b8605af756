// ombrelux-cli check: values a tuner wants to hear about before starting the game.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "edit/ValueText.h"
#include "platform/NumberText.h"

namespace ombrelux {

namespace {

struct TWarning {
    int Index;
    const char* Kind;
    std::vector<int> Fields;
    std::string Message;
};

float Value(const CarRecord& record, int field) { return record.FloatAt(FieldRecordOffset(field)); }

int Field(std::string_view name) { return *FindField(name); }

// Engine speeds that must not be above the next one: idle, the power band's
// start, its peak and its end; the red line and the maximum.
const std::vector<std::pair<int, int>>& SpeedOrder() {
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

std::vector<TWarning> CheckRecord(const CarRecord& record, int index) {
    std::vector<TWarning> warnings;
    std::uint8_t flags[FlagFieldCount]{};
    for (const int field : {RWDField, FWDField}) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        flags[field - ValueFieldCount] = byte;
        if (byte > 1)
            warnings.push_back({index,
                                "flag-value",
                                {field},
                                std::string(FieldName(field)) + " holds " + std::to_string(byte) + ", not 0 or 1"});
    }
    if (flags[RWDFlag] == 0 && flags[FWDFlag] == 0)
        warnings.push_back({index, "no-drive", {RWDField, FWDField}, "neither RWDonoff nor FWDonoff is set"});
    for (int field = 0; field < ValueFieldCount; ++field) {
        const float value = Value(record, field);
        if (!std::isfinite(value))
            warnings.push_back({index,
                                "not-finite",
                                {field},
                                std::string(FieldName(field)) + " is " + FloatToStrGeneral(value, 7, Separator) +
                                    ", not a finite number"});
    }
    for (const auto& [lower, upper] : SpeedOrder()) {
        const float low = Value(record, lower);
        const float high = Value(record, upper);
        if (std::isfinite(low) && std::isfinite(high) && low > high)
            warnings.push_back({index,
                                "rpm-order",
                                {lower, upper},
                                std::string(FieldName(lower)) + " " + ShortestFloat32Text(low) + " is above " +
                                    std::string(FieldName(upper)) + " " + ShortestFloat32Text(high)});
    }
    for (const int field : MustBePositive()) {
        const float value = Value(record, field);
        if (std::isfinite(value) && value <= 0)
            warnings.push_back(
                {index,
                 "not-positive",
                 {field},
                 std::string(FieldName(field)) + " is " + ShortestFloat32Text(value) + ", not above zero"});
    }
    return warnings;
}

}  // namespace

int CheckCommand(const std::string& path, bool json, std::ostream& out) {
    const TCliSession session(path, false);
    std::vector<TWarning> warnings;
    for (int index = 0; index < session.Editor.RecordCount(); ++index) {
        auto found = CheckRecord(session.Record(index), index);
        warnings.insert(warnings.end(), found.begin(), found.end());
    }
    if (json) {
        TJson list = TJson::array();
        for (const auto& warning : warnings) {
            TJson fields = TJson::array();
            for (const int field : warning.Fields) fields.push_back(FieldName(field));
            list.push_back({{"index", warning.Index},
                            {"name", session.Name(warning.Index)},
                            {"text", session.ListText(warning.Index)},
                            {"kind", warning.Kind},
                            {"fields", std::move(fields)},
                            {"message", warning.Message}});
        }
        WriteJson(out, list);
    } else {
        for (const auto& warning : warnings) {
            std::string fields;
            for (const int field : warning.Fields)
                fields += (fields.empty() ? "" : ",") + std::string(FieldName(field));
            out << std::to_string(warning.Index) << '\t' << EscapeControls(session.ListText(warning.Index)) << '\t'
                << fields << '\t' << warning.Message << '\n';
        }
    }
    return warnings.empty() ? CliSuccess : CliFindings;
}

}  // namespace ombrelux
