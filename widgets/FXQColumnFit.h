// Sharing a list's width among the columns of its header (FXQHeader) that carry COLUMN_STRETCH:
// the list view and the icon list fit their columns the same way.
#pragma once

#include "toolkit/fxdefs.h"

class FXQHeader;

// Grows or shrinks the stretchable columns in proportion to their widths so that all columns
// together take `target` pixels; a shrinking column stops at its natural width and its share goes
// to the others. Skipped when the columns already take the target or when `fitted` (the target
// of the last fitting) equals it. Then gives what is left over (or missing) to the last
// stretchable column that can take it, and stores the target in `fitted`. Hidden columns keep
// their sizes, so that they come back as they were. Answers whether any size changed.
bool fitHeaderColumns(FXQHeader* header, FXint target, FXint& fitted);

// The rest step alone: gives target - (sum of widths) to the last stretchable shown column for
// which the result stays above 0 and at or above its natural width. Answers whether it did.
bool fitLastStretchableColumn(FXQHeader* header, FXint target);
