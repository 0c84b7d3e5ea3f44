// Clears a layout item's recordUndo flag for the life of the guard and puts
// the previous value back, so a change made by a command records nothing of
// its own.
#pragma once

#include "items/LayoutItem.h"

class RecordUndoPause {
public:
    explicit RecordUndoPause(LayoutItem* item)
        : item(item)
        , previous(item->recordUndo)
    {
        item->recordUndo = false;
    }
    ~RecordUndoPause() { item->recordUndo = previous; }
    RecordUndoPause(const RecordUndoPause&) = delete;
    RecordUndoPause& operator=(const RecordUndoPause&) = delete;

private:
    LayoutItem* const item;
    const bool previous;
};
