// The items the disk browser lists in a folder, as copies the test owns.
#pragma once

#include "widgets/FXQDaBrowser.h"

#include <memory>
#include <vector>

using Items = std::vector<std::unique_ptr<FXQDaBrowserItem>>;

inline Items children(FXQDaBrowser& browser, const FXQBrowserItem* folder) {
    Items out;
    std::unique_ptr<FXQBrowser::iterator> it(browser.createIterator(folder));
    for (; it && it->isValid(); it->next())
        out.emplace_back(static_cast<FXQDaBrowserItem*>(it->getItem()->copy()));
    return out;
}
