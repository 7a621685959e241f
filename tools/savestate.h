// Save-state files: magic "KTVQ", version 1, one fixed machine record.
#pragma once

int savestate_save(const char* path);  // 1 saved, 0 not
int savestate_load(const char* path);  // 1 loaded, 0 not (nothing changed)
