// The fixed-bank tables of the stage engine for synthetic cartridges, with the values the
// game's own ROM holds where they are known (and plain working values elsewhere): they are
// ROM data the translated routines read through the bus, so every cartridge that runs the
// stage engine needs them.
#pragma once

#include "tests/support/cartridge.h"

// Row streaming ($E7D1-$E7F0) and the name-table rows of the block rows ($E8A1/$E8A9), with
// the block decoder's quarter offsets ($E89D).
void put_row_stream_tables(CartridgeBuilder& cart);
// Column streaming ($E5C3-$E5D0): column steps, attribute masks, resume values.
void put_column_stream_tables(CartridgeBuilder& cart);
// Block decode and drawing: quarter offsets ($E89D), removed-block bit masks ($EB82), the
// screen draw step's column offsets ($F030), the vertical transition's first rows ($E7EB)
// and the spawner's placement bit masks ($DEC2).
void put_drawing_tables(CartridgeBuilder& cart);
// The raster handlers of the 18 effects ($C4C8 low bytes, $C4DA high bytes), chained as the
// handlers arm each other (entry 1 the menu window, 6 after 5, 8 after 7, 9 and 10 the
// three-row split, 12 after 4, 14 after 13, 16 after 15, 3 after 2) and effect 0 a plain
// scroll that stops. Without them the interrupt jumps to $0000, a silent miss that leaves
// the pushed registers unrestored in whatever code the frame interrupted.
void put_raster_handlers(CartridgeBuilder& cart);
// All of the above.
void put_fixed_stage_tables(CartridgeBuilder& cart);
