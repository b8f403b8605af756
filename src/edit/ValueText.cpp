#include "edit/ValueText.h"

#include <cmath>
#include <cstdint>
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

TFormContents ShowRecord(const CarRecord& record, char decimalSeparator) {
    TFormContents form;
    for (std::size_t row = 0; row < ValueFields.size(); ++row) {
        const auto& field = ValueFields[row];
        form.Texts[row] = ValueText(field.Class, record.FloatAt(field.RecordOffset), decimalSeparator);
    }
    form.RWDChecked = record.ByteAt(FlagFields[RWDFlag].RecordOffset) == 1;
    form.FWDChecked = record.ByteAt(FlagFields[FWDFlag].RecordOffset) == 1;
    return form;
}

int RecordChanged(const TFormContents& form, const CarRecord& record, char decimalSeparator) {
    for (std::size_t row = 0; row < ValueFields.size(); ++row) {
        const auto& field = ValueFields[row];
        if (form.Texts[row] != ValueText(field.Class, record.FloatAt(field.RecordOffset), decimalSeparator)) return 1;
    }
    if ((form.FWDChecked ? 1 : 0) != record.ByteAt(FlagFields[FWDFlag].RecordOffset)) return 1;
    if ((form.RWDChecked ? 1 : 0) != record.ByteAt(FlagFields[RWDFlag].RecordOffset)) return 1;
    return 0;
}

}  // namespace ombrelux
