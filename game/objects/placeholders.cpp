// Object-service routines not translated yet.
#include "runtime/kit.h"

// Movement with background collision ($EDCB-$FABF)
PLACEHOLDER(func_F665);
PLACEHOLDER(func_F6DF);
PLACEHOLDER(func_F715);


