// Stage-engine routines that other subsystems call by name.
#pragma once
#include <cstdint>

// $DBB3-$EC11: the fixed-bank code of the stage entry, the sequences, the camera, the rooms,
// the streaming, the level-data decoding and the probes, entered at one of its labels.
void func_DBB3_body(int entry);
