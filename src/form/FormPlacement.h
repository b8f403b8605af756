#pragma once

// Where the editor's windows and captions go. Places are in the pixels the
// face works in: screen pixels for windows (their frame included), 96-dpi
// pixels for captions.

#include <optional>

#include "form/FormLayout.h"

namespace ombrelux {

// A window of `size` centred on `area` and moved into `workArea` as far as it
// fits there; a window larger than the work area keeps its left and top edge
// in it.
TRectPx CentredPlace(TSizePx size, const TRectPx& area, const TRectPx& workArea);

// The place of a dialog at each showing: centred over its owner window the
// first time, where the user left it every later time.
class TDialogPlacement {
public:
    // The place for this showing, or nothing to leave the dialog where it is.
    std::optional<TRectPx> PlaceForShowing(TSizePx size, const TRectPx& owner, const TRectPx& workArea);

private:
    bool Placed = false;
};

// The width of a caption designed as `design` whose text is `textWidth` wide
// in the font shown: a font wider than the one the places were drawn for may
// need more room, so the caption grows up to `rightLimit` (the left edge of
// what follows it) and is never narrower than designed.
int CaptionWidth(const TRectPx& design, int textWidth, int rightLimit);

// The place of one of the about box's texts whose text is `text` big in the
// font shown: an automatically sized text takes the size of its text, at
// the corner designed; any other keeps its designed place.
TRectPx AboutTextPlace(const TAboutTextLayout& row, TSizePx text);

// The right limit of the caption of value field `field`: its edit, less a gap.
int ValueCaptionLimit(int field);
// The right limit of the copy dialog's captions: the right edge of its lists.
int CopyCaptionLimit();

}  // namespace ombrelux
