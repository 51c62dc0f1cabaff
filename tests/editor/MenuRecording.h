#pragma once
// What a test double of the window does with a popup menu the core shows: keeps its texts and
// check marks, and answers with the item the test picked (or none).
#include "EditorTypes.h"

#include <string>
#include <vector>

struct MenuRecording
{
    int32_t choice = -1; // the item the user picks; -1 dismisses the menu
    int32_t shown = 0;
    ControlRect rect;
    std::vector<std::string> texts;
    std::vector<bool> checks;

    PopupMenu* Show(PopupMenu* menu, const ControlRect& where)
    {
        rect = where;
        texts.clear();
        checks.clear();
        for (int32_t i = 0; i < menu->items.Count(); ++i)
        {
            texts.push_back(menu->items.Get(i)->text.Get());
            checks.push_back(menu->items.Get(i)->IsChecked());
        }
        ++shown;
        if (choice < 0)
            return nullptr;
        menu->chosenIndex = choice;
        return menu;
    }
};
