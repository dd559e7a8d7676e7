#pragma once
// Swapping one item of a toolbar for another in place.
#include "platform/ui/UIToolbar.h"

namespace quovan {

// Puts newItem where oldItem (the very same object) stands; nothing changes
// when oldItem is not among the items or is null.
void replaceToolbarItem(UIToolbar* toolbar, const UIBarButtonItemPtr& oldItem, const UIBarButtonItemPtr& newItem);

} // namespace quovan
