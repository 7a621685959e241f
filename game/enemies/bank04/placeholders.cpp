// Behaviour routines of 8 KB bank 4 not translated yet.
#include "runtime/kit.h"

// Bank 4 entry table and shared routines ($8000-$884A)
PLACEHOLDER(func_8000_b2);
PLACEHOLDER(func_8003_b2);
PLACEHOLDER(func_8006_b2);
PLACEHOLDER(func_8009_b2);
PLACEHOLDER(func_800C_b2);
PLACEHOLDER(func_800F_b2);
PLACEHOLDER(func_8012_b2);
PLACEHOLDER(func_80A6_b2);
PLACEHOLDER(func_80F5_b2);
PLACEHOLDER(func_82FC_b2);
PLACEHOLDER(func_8377_b2);
PLACEHOLDER(func_8381_b2);
PLACEHOLDER(func_8387_b2);
PLACEHOLDER(func_83C1_b2);
PLACEHOLDER(func_83FA_b2);
PLACEHOLDER(func_83FB_b2);
PLACEHOLDER(func_840D_b2);
PLACEHOLDER(func_8503_b2);
PLACEHOLDER(func_85E3_b2);
PLACEHOLDER(func_85F8_b2);
PLACEHOLDER(func_860D_b2);
PLACEHOLDER(func_86E5_b2);
PLACEHOLDER(func_884A_b2);

// Ground boss with the freezing overlay ($8030-$81B6)
PLACEHOLDER(func_8030_b2);
PLACEHOLDER(func_806E_b2);
PLACEHOLDER(func_8072_b2);
PLACEHOLDER(func_809D_b2);
PLACEHOLDER(func_809F_b2);
PLACEHOLDER(func_81B4_b2);
PLACEHOLDER(func_81B6_b2);

// Aiming flyer, rising object and swaying faller ($813C-$8484)
PLACEHOLDER(func_813C_b2);
PLACEHOLDER(func_8197_b2);
PLACEHOLDER(func_844D_b2);
PLACEHOLDER(func_8465_b2);
PLACEHOLDER(func_8484_b2);

// State-table behaviour with child waves ($8250-$831A)
PLACEHOLDER(func_8250_b2);
PLACEHOLDER(func_8292_b2);
PLACEHOLDER(func_82BC_b2);
PLACEHOLDER(func_8300_b2);
PLACEHOLDER(func_831A_b2);

// Patrolling hopper that answers the fire button ($849A-$85C1)
PLACEHOLDER(func_849A_b2);
PLACEHOLDER(func_84EA_b2);
PLACEHOLDER(func_853C_b2);
PLACEHOLDER(func_8599_b2);
PLACEHOLDER(func_85C1_b2);

// Aimed object that sticks and changes type ($8633-$86BD)
PLACEHOLDER(func_8633_b2);
PLACEHOLDER(func_8689_b2);
PLACEHOLDER(func_86AF_b2);
PLACEHOLDER(func_86BD_b2);

// Jumping dropper ($879B-$881F)
PLACEHOLDER(func_879B_b2);
PLACEHOLDER(func_881F_b2);
