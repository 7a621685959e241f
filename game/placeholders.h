// Placeholders for routines whose translation has not landed yet. Each behaves as an
// untranslated code path: a dispatch miss at its address, after which a JSR caller
// continues as if it had returned. They are all listed in game/*/placeholders.cpp and
// each is deleted when its routine lands.
#pragma once
#include "runtime/dispatch.h"

#define PLACEHOLDER_ROUTINE(name, addr) \
    void name() { kit_placeholder(addr); }
