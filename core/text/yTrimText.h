#pragma once
// The trim rule lives in shared/ (the settings and INI files use it too).

#include "shared/yTrimText.h"
