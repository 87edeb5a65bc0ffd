#pragma once
// The element class of URL lists; a string item with nothing added.

#include "core/items/TyaStringItem.h"

class TyaUrlItem : public TyaStringItem
{
};
