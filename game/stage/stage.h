// Stage engine: the game's main flow (power-on, stage set-up, start of a life, the per-frame
// stage loop and its exits), the restart from a checkpoint and the energy fill, with the ROM
// tables they read and the services of later subsystems that they call directly.
#pragma once
#include <cstdint>

// ---- ROM tables (fixed bank) -------------------------------------------------------------
constexpr uint16_t stage_start_sprites = 0xCCF8;  // 5 OAM entries {y, tile, attr, x}
constexpr uint16_t stage_music_table = 0xCD0C;    // music id per stage
constexpr uint16_t menu_lock_by_state = 0xCD1E;   // bit 7: no weapon menu in this player state
// ---- stage data (8 KB bank `stage` at $A000) ---------------------------------------------
constexpr uint16_t room_table = 0xAA40;             // per room: scroll axis, links, last screen
constexpr uint16_t checkpoint_rooms = 0xAAF0;       // room of each restart point
constexpr uint16_t checkpoint_screens = 0xAAF8;     // camera screen of each restart point
constexpr uint16_t checkpoint_spawn_index = 0xABC0; // placement cursor of each restart point

// ---- game flow ($C8D0-$CC17): five routines over one piece of code -----------------------
void func_C8D0_body(int entry);
void func_C8D0(); void func_C8D2(); void func_C8D8(); void func_C8EF();
void func_C8FF_body(int entry);
void func_C8FF(); void func_C909(); void func_C979(); void func_C981(); void func_C9AE(); void func_C951();
void func_C9BD(); void func_C973(); void func_CA41(); void func_CA02(); void func_C90D(); void func_C903();
void func_CA15(); void func_CAFB(); void func_C901(); void func_CA20(); void func_C931(); void func_C9F9();
void func_CA05(); void func_CAC9(); void func_CACB(); void func_C910(); void func_C91D(); void func_C9F6();
void func_C922(); void func_C937(); void func_C933(); void func_C961(); void func_C975(); void func_C9A1();
void func_C906(); void func_C917(); void func_C914(); void func_C92B(); void func_C945(); void func_C943();
void func_C92D(); void func_C924(); void func_C94F(); void func_C93F(); void func_C949(); void func_C969();
void func_C9B0(); void func_C907(); void func_C90B(); void func_C926(); void func_C9E3(); void func_C9AB();
void func_CA99(); void func_C91A(); void func_C9E5(); void func_C929(); void func_C93A(); void func_CAD0();
void func_C9F0(); void func_C912(); void func_C941(); void func_CA08(); void func_C970(); void func_CBD1();
void func_CABF(); void func_CA79(); void func_CA83(); void func_CB04(); void func_CB05(); void func_CBD5();
void func_CA46(); void func_C953(); void func_CA50(); void func_CB11(); void func_CADC(); void func_CB00();
void func_C9E7(); void func_CA68(); void func_C9A8(); void func_CAA2(); void func_CAC7(); void func_CAC1();
void func_CB15(); void func_CA1C(); void func_C9B9(); void func_CAB5(); void func_CAAF(); void func_CC00();
void func_CBC8(); void func_CAC3(); void func_CBA7(); void func_CA10(); void func_CAA9(); void func_CAB9();
void func_CACE(); void func_CBCF(); void func_C9C7(); void func_CBA9(); void func_C982(); void func_C92F();
void func_C9C5(); void func_CA55(); void func_C9D7(); void func_C9A4(); void func_CBC3(); void func_C986();
void func_CB85(); void func_CB65(); void func_CA85(); void func_C984(); void func_C9FF(); void func_CAF7();
void func_CC03(); void func_CB02(); void func_CBF7(); void func_C9FC(); void func_C935(); void func_CB4C();
void func_C956(); void func_CAF0(); void func_CA90(); void func_C9DB(); void func_C9E0(); void func_C991();
void func_C9CB(); void func_C9D3(); void func_CAA4(); void func_CAD3(); void func_CAD7(); void func_CAF2();
void func_CB49(); void func_CB5B(); void func_CB78(); void func_CB94(); void func_CBB1();
void func_C9B3();  // start of a life
void func_CA73();  // one pass of the stage loop
void func_CBCE();  // after-stage exit, A = exit reason

// ---- restart from a checkpoint ($CC18-$CCE4) and the energy fill ($CCEF-$CCF7) -----------
void func_CC18_body(int entry);
void func_CC18(); void func_CCB9(); void func_CC33(); void func_CCCC(); void func_CCBD();
void func_CC8E(); void func_CC80(); void func_CCBF(); void func_CCCA(); void func_CCB3();
void func_CC45(); void func_CC51(); void func_CC56(); void func_CC7C(); void func_CC82();
void func_CCCB(); void func_CC1F(); void func_CCA9(); void func_CCA5(); void func_CC84();
void func_CCC2(); void func_CC2C(); void func_CC43(); void func_CC47(); void func_CC99();
void func_CCEF();
void func_CCF1_body(int entry);
void func_CCF1();
void func_CCF7();

// ---- routines of later parts called directly (placeholders until they land) --------------
void func_E16A();  // camera
void func_E4F1();  // stream one background column
void func_CD34();  // the player's update (slot 0)
