// Bank-18 behaviour routines that other files of this folder transfer to by name.
#pragma once

void func_8BD5_b9();  // $ABD5: the RTS in front of the meter-filling boss
