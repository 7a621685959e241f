// Bank-18 behaviour routines that other files of this folder transfer to by name.
#pragma once

void func_8BD5_b9();  // $ABD5: the RTS in front of the meter-filling boss
void func_84CF_b9();  // $A4CF: the RTS of the column step that ends a frame
void func_84DF_b9();  // $A4DF: the column head's bounce speed choice (slow twice, then fast)
