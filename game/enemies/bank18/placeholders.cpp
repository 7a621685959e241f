// Behaviour routines of 8 KB bank 18 not translated yet.
#include "runtime/kit.h"

// Bank 18 entry table and state dispatchers ($8000-$903B)
PLACEHOLDER(func_8000_b9);
PLACEHOLDER(func_8003_b9);
PLACEHOLDER(func_8006_b9);
PLACEHOLDER(func_8009_b9);
PLACEHOLDER(func_800C_b9);
PLACEHOLDER(func_800F_b9);
PLACEHOLDER(func_8012_b9);
PLACEHOLDER(func_801B_b9);
PLACEHOLDER(func_8058_b9);
PLACEHOLDER(func_8088_b9);
PLACEHOLDER(func_8090_b9);
PLACEHOLDER(func_80EB_b9);
PLACEHOLDER(func_82C4_b9);
PLACEHOLDER(func_8423_b9);
PLACEHOLDER(func_87BA_b9);
PLACEHOLDER(func_8BD5_b9);

// Aimed-shot series and column spawner ($815D-$82BC)
PLACEHOLDER(func_815D_b9);
PLACEHOLDER(func_82BC_b9);

// Meter-filling boss body ($8364)
PLACEHOLDER(func_8364_b9);

// Brick spawner and flying bricks ($839D)
PLACEHOLDER(func_839D_b9);

// Column object and dropped bricks ($8424-$8576)
PLACEHOLDER(func_8424_b9);
PLACEHOLDER(func_84A0_b9);
PLACEHOLDER(func_84BB_b9);
PLACEHOLDER(func_84CF_b9);
PLACEHOLDER(func_84DF_b9);
PLACEHOLDER(func_8500_b9);
PLACEHOLDER(func_8503_b9);
PLACEHOLDER(func_8518_b9);
PLACEHOLDER(func_853F_b9);
PLACEHOLDER(func_855A_b9);
PLACEHOLDER(func_856A_b9);
PLACEHOLDER(func_8576_b9);

// Child spawn routines of bank 18 ($8C4F-$9EB8)

// Phase-offset mover and falling debris ($8C97-$8D25)

// Wall-bouncing climber ($97FF-$99EC)

// Clone-making boss ($9D1B-$9E6C)
