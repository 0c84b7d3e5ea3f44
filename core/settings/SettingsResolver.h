// The function type that gives the effective laser settings of an item: from
// the item's PrintShape (by value), its id, the settings so far and whether
// the item sits in a group, it returns the settings to use.
#pragma once

#include "records/PrintSettings.h"
#include "records/PrintShape.h"

#include <functional>

using SettingsResolver = std::function<PrintSettings(PrintShape shape, int itemId, PrintSettings settings, bool inGroup)>;
