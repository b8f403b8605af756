/*
 * Computes where windows and captions go from sizes the caller has measured; the one state kept is
 * the flag by which TDialogPlacement centres a dialog only once.
 */
#include "form/FormPlacement.h"

#include <algorithm>

#include "form/FieldLayout.h"

namespace ombrelux {

TRectPx CentredPlace(TSizePx size, const TRectPx& area, const TRectPx& workArea) {
    int left = area.Left + (area.Width - size.Width) / 2;
    int top = area.Top + (area.Height - size.Height) / 2;
    // The upper bound comes first so that the left edge wins when both cannot hold: 2000 wide in a
    // work area from 0 to 1920 gives -80, then 0.
    left = std::max(std::min(left, workArea.Left + workArea.Width - size.Width), workArea.Left);
    top = std::max(std::min(top, workArea.Top + workArea.Height - size.Height), workArea.Top);
    return {left, top, size.Width, size.Height};
}

std::optional<TRectPx> TDialogPlacement::PlaceForShowing(TSizePx size, const TRectPx& owner, const TRectPx& workArea) {
    if (Placed) return std::nullopt;
    Placed = true;
    return CentredPlace(size, owner, workArea);
}

int CaptionWidth(const TRectPx& design, int textWidth, int rightLimit) {
    // For a design 85 wide at 16 and a limit of 178, text 120 wide gets 120, 200 gets 162 and 50
    // gets 85.
    return std::max(design.Width, std::min(textWidth, rightLimit - design.Left));
}

TRectPx AboutTextPlace(const TAboutTextLayout& row, TSizePx text) {
    if (!row.AutoSize) return row.Place;
    return {row.Place.Left, row.Place.Top, text.Width, text.Height};
}

// `field` must be 0 to 23, since the index is not checked.
int ValueCaptionLimit(int field) { return ValueFieldLayouts[static_cast<std::size_t>(field)].Edit.Left - 2; }

int CopyCaptionLimit() { return CopyFormLayout.FromBox.Left + CopyFormLayout.FromBox.Width; }

}  // namespace ombrelux
