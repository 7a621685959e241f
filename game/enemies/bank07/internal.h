// Bank-7 behaviour routines that other files of this folder call by name.
#pragma once

void func_A019_b3();  // $A019: leaping boss, one frame (state dispatch)
void func_A277_b3();  // $A277: re-aiming shot, one frame
void func_A319_b3();  // $A319: hopping boss, one frame
void func_A00C_b3();  // $A00C: entry JMP to the waypoint jumper
void func_A51B_b3();  // $A51B: waypoint jumper, one frame
void func_A6B2_b3();  // $A6B2: twin jumpers, one frame
void func_A35D_b3();  // $A35D: turn the sprite toward the player, obj_dir kept; A = obj_dir
void func_A3D6_b3();  // $A3D6: turn around: obj_dir XOR 3, sprite mirrored; A = sprite flags
void func_A3DE_b3();  // $A3DE: mirror the sprite (obj_sprite_flags XOR $40)
void func_A3E3_b3();  // $A3E3: obj_sprite_flags := A
void func_A3E6_b3();  // $A3E6: the turn-around's closing RTS
void func_A745_b3();  // $A745: step along obj_dir (F580/F5C4); C = 1 stopped by a wall
void func_A880_b3();  // $A880: twin jumpers: make the second twin
void func_A8D3_b3();  // $A8D3: twin jumpers: one fast shot
void func_A92A_b3();  // $A92A: twin jumpers: volley in slots 16-18
void func_A333_b3();  // $A333: obj_anim_timer := 0 (hold the shown frame)
void func_A34A_b3();  // $A34A: hop impulse, y speed := $06:$88
void func_A36C_b3();  // $A36C: hopping boss, hop frame (series test, gravity, landing)
void func_A3E7_b3();  // $A3E7: hopping boss, attack phase
void func_A42D_b3();  // $A42D: hopping boss, spread of up to eight shots
void func_A485_b3();  // $A485: hopping boss, one shot aimed at the player
void func_A52C_b3();  // $A52C: animation $23 shown from frame 1
void func_A5D8_b3();  // $A5D8: waypoint jumper, air phase
void func_A612_b3();  // $A612: obj_anim_timer := 0, A = 0
void func_A1FF_b3();  // $A1FF: leaping boss: x speed of object X from its distance to the player
void func_A22E_b3();  // $A22E: leaping boss: spawn one type-$D1 shot beside object X
void func_A308_b3();  // $A308: re-aiming shot: aim object X at the player (speeds, obj_dir)
