#include "toolkit/ui/UIToolbarAdditions.h"

namespace quovan {

void replaceToolbarItem(UIToolbar* toolbar, const UIBarButtonItemPtr& oldItem, const UIBarButtonItemPtr& newItem)
{
    if (!toolbar || !oldItem)
        return;
    std::vector<UIBarButtonItemPtr> items = toolbar->items();
    for (auto& item : items) {
        if (item == oldItem) {
            item = newItem;
            toolbar->setItems(std::move(items), false);
            return;
        }
    }
}

} // namespace quovan
