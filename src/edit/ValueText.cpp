#include "edit/ValueText.h"

#include <cmath>
#include <limits>

#include "platform/NumberText.h"

namespace ombrelux {

namespace {

// Whole part of an integer field: truncated toward zero as a 64-bit integer,
// of which the low 32 bits are shown as a signed number (3e9 shows as
// -1294967296). Beyond the 64-bit range the conversion gives the minimum
// 64-bit integer, as the processor's truncating conversion does, so such a
// value shows as 0.
std::int32_t TruncatedLow32(float value) {
    const double wide = value;
    constexpr double Limit = 9223372036854775808.0;  // 2^63
    const std::int64_t whole = (wide >= -Limit && wide < Limit) ? static_cast<std::int64_t>(wide) : std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

}  // namespace

std::string ValueText(TFieldClass fieldClass, float value, char decimalSeparator) {
    if (fieldClass == TFieldClass::Decimal || !std::isfinite(value))
        return FloatToStrGeneral(value, 7, decimalSeparator);
    return IntToStr(TruncatedLow32(value));
}

std::string DisplayText(const TCarRecord& record, int field, char decimalSeparator) {
    const TValueField& entry = ValueFields[static_cast<std::size_t>(field)];
    return ValueText(entry.Class, record.FloatAt(entry.RecordOffset), decimalSeparator);
}

bool TextChangesValue(const TCarRecord& record, int field, const std::string& text, char decimalSeparator) {
    return text != DisplayText(record, field, decimalSeparator);
}

bool FlagShowsChecked(const TCarRecord& record, int field) { return record.ByteAt(FieldRecordOffset(field)) == 1; }

std::uint8_t FlagByte(bool checked) { return checked ? 1 : 0; }

bool CheckChangesFlag(const TCarRecord& record, int field, bool checked) {
    return record.ByteAt(FieldRecordOffset(field)) != FlagByte(checked);
}

TFormContents FormShowing(const TCarRecord& record, char decimalSeparator) {
    TFormContents form;
    for (int field = 0; field < ValueFieldCount; ++field)
        form.Texts[static_cast<std::size_t>(field)] = DisplayText(record, field, decimalSeparator);
    form.RWDChecked = FlagShowsChecked(record, RWDField);
    form.FWDChecked = FlagShowsChecked(record, FWDField);
    return form;
}

bool FormChangesRecord(const TFormContents& form, const TCarRecord& record, char decimalSeparator) {
    for (int field = 0; field < ValueFieldCount; ++field) {
        if (TextChangesValue(record, field, form.Texts[static_cast<std::size_t>(field)], decimalSeparator)) return true;
    }
    if (CheckChangesFlag(record, FWDField, form.FWDChecked)) return true;
    if (CheckChangesFlag(record, RWDField, form.RWDChecked)) return true;
    return false;
}

}  // namespace ombrelux
