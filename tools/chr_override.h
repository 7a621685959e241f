// CHR override hooks offered by the PPU register model. The override module is not started
// in this system, so its enabled flag stays 0 and the hooks do nothing.
#pragma once
#include "nes/chr_hooks.h"  // the three hooks, declared where the PPU calls them
