#pragma once

#include <QFont>

namespace ombrelux {

// The font of every form: "MS Sans Serif" at 11 pixels (8 point at 96 dpi)
// where the system has it, else the closest sans serif of the same pixel
// height. Arial and its metric twin Liberation Sans keep every Czech caption
// inside the width the forms give it.
QFont FormFont();
QFont BoldFormFont();

}  // namespace ombrelux
