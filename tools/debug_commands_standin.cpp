// TEMPORARY stand-ins for the debug commands that are not written yet. Each answers the
// error reply "not implemented"; delete a command's line here when its handler lands (a
// duplicate definition then fails the link).
#include "tools/debug_server.h"

#define DEBUG_COMMAND_STANDIN(name) \
    void cmd_##name(int id, const char*) { send_error(id, "not implemented"); }

DEBUG_COMMAND_STANDIN(frame)
DEBUG_COMMAND_STANDIN(get_registers)
DEBUG_COMMAND_STANDIN(read_ram)
DEBUG_COMMAND_STANDIN(dump_ram)
DEBUG_COMMAND_STANDIN(write_ram)
DEBUG_COMMAND_STANDIN(read_ppu)
DEBUG_COMMAND_STANDIN(mapper_state)
DEBUG_COMMAND_STANDIN(read_frame_ram)
DEBUG_COMMAND_STANDIN(restore_frame)
DEBUG_COMMAND_STANDIN(set_input)
DEBUG_COMMAND_STANDIN(press)
DEBUG_COMMAND_STANDIN(clear_input)
DEBUG_COMMAND_STANDIN(pause)
DEBUG_COMMAND_STANDIN(continue)
DEBUG_COMMAND_STANDIN(step)
DEBUG_COMMAND_STANDIN(run_to_frame)
DEBUG_COMMAND_STANDIN(history)
DEBUG_COMMAND_STANDIN(get_frame)
DEBUG_COMMAND_STANDIN(frame_range)
DEBUG_COMMAND_STANDIN(frame_timeseries)
DEBUG_COMMAND_STANDIN(first_failure)
DEBUG_COMMAND_STANDIN(ppu_state)
DEBUG_COMMAND_STANDIN(watchdog_status)
DEBUG_COMMAND_STANDIN(call_stack)
DEBUG_COMMAND_STANDIN(dispatch_miss_info)
DEBUG_COMMAND_STANDIN(quit)
DEBUG_COMMAND_STANDIN(screenshot)
DEBUG_COMMAND_STANDIN(scroll_trace)
DEBUG_COMMAND_STANDIN(frame_diff)
DEBUG_COMMAND_STANDIN(read_nametable)
DEBUG_COMMAND_STANDIN(read_oam)
DEBUG_COMMAND_STANDIN(read_palette)
DEBUG_COMMAND_STANDIN(memory_diff)
DEBUG_COMMAND_STANDIN(read_chr)
DEBUG_COMMAND_STANDIN(scroll_info)
DEBUG_COMMAND_STANDIN(dump_nametables)
