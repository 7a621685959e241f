// Player routines that the player's own files call by name.
#pragma once

// $D355: shooting pose count-down, once per frame of a state that can shoot.
void func_D355();
// $D370: raise the shooting pose (animation + 1, + 2 with weapon 10).
void func_D370();
// $D37F: lower the shooting pose.
void func_D37F();
// $DECE: count one shot of the weapon (weapons 7, 9 and 11 skipped); Y = weapon.
void func_DECE();
// $DED8: count one use of the weapon, draining energy every few uses; Y = weapon.
void func_DED8();
// $D857: a lone RTS, used as a return target by nearby player-state handlers.
void func_D857();
// $CEAD: jump start of the player (leaves through the vertical motion).
void func_CEAD();
// $CF3D: move the player by direction A (bit 0 set: right, probe set 0; clear: left, set 1).
void func_CF3D();
// $D0DA: fire the selected weapon.
void func_D0DA();
// $D0C1: left/right steering, shooting pose and B fire; carry clear.
void func_D0C1();
// $D0DA: fire the selected weapon on a B press (X = 0).
void func_D0DA();
// $D103: spawn one shot of the current weapon; carry set with Y = its slot, X = 0.
void func_D103();
// $D135: set up slot Y as a shot of the current weapon; carry set, X = 0.
void func_D135();
// $D38E: start a slide unless the way ahead is solid (a held direction becomes the facing).
void func_D38E();
// $D47E: ladder grab test after the fall step; carry as it came, or clear after a grab.
void func_D47E();
// $D007: vertical motion of the player (jump cut, gravity, water, ladder, landing, air
// control); carry set when on the ground after the step.
void func_D007();
// $CEF9: start the step (animation $0D, pose raised if shooting, one move facing).
void func_CEF9();
// $CF59: shooting pose tick, then fire on a B press.
void func_CF59();
