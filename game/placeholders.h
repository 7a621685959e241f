// Placeholders for routines whose translation has not landed yet. Each behaves as an
// untranslated code path: a dispatch miss at its address, after which a JSR caller
// continues as if it had returned. They are all listed in game/*/placeholders.cpp and
// each is deleted when its routine lands.
#pragma once
#include "runtime/dispatch.h"

#define PLACEHOLDER_ROUTINE(name, addr) \
    void name() { kit_placeholder(addr); }

// A banked placeholder is also registered, so that the dispatcher sees every bank that
// names the address: a translated routine of another bank at the same address is then
// not taken for the only one (which would run it whatever bank is mapped).
#define PLACEHOLDER_BANKED_ROUTINE(name, addr, bank) \
    PLACEHOLDER_ROUTINE(name, addr)                  \
    static const RoutineRegistrar KIT_CAT(s_reg_, name){(addr), (bank), (name), #name, true};
