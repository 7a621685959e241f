// The game's work RAM ($0000-$07FF): every shared variable as a named 6502 address.
// Translated routines reach each byte through nes_read / nes_write with these names
// (zero page included) and the stack page through S; arrays are named by their base.
#pragma once
#include <cstdint>

#include "runtime/game_bytes.h"  // ppu_column_flag ($1A) and screen_ptr ($20)

// Areas
constexpr uint16_t oam_buffer = 0x0200;  // $0200-$02FF
constexpr uint16_t object_table = 0x0300;  // $0300-$05FF
constexpr uint16_t tile_block_buffer = 0x06C0;  // $06C0-$06CF
constexpr uint16_t ppu_update_buffer = 0x0780;  // $0780-$07FF
constexpr uint16_t main_task_stack = 0x0180;  // $0180-$01BF, S from $BF down
constexpr uint16_t scheduler_stack = 0x01C0;  // $01C0-$01FF, S from $FF down

// Zero page, scratch
constexpr uint16_t tmp_00 = 0x0000;
constexpr uint16_t tmp_01 = 0x0001;
constexpr uint16_t tmp_02 = 0x0002;
constexpr uint16_t tmp_03 = 0x0003;
constexpr uint16_t tmp_04 = 0x0004;
constexpr uint16_t tmp_05 = 0x0005;
constexpr uint16_t tmp_06 = 0x0006;
constexpr uint16_t tmp_07 = 0x0007;
constexpr uint16_t tmp_08 = 0x0008;
constexpr uint16_t tmp_09 = 0x0009;
constexpr uint16_t tmp_0a = 0x000A;
constexpr uint16_t tmp_0b = 0x000B;
constexpr uint16_t tmp_0c = 0x000C;
constexpr uint16_t tmp_0d = 0x000D;
constexpr uint16_t tmp_0e = 0x000E;
constexpr uint16_t tmp_0f = 0x000F;
constexpr uint16_t tmp_10 = 0x0010;
constexpr uint16_t tmp_11 = 0x0011;
constexpr uint16_t tmp_12 = 0x0012;
constexpr uint16_t tmp_13 = 0x0013;

// Zero page, input and requests to the NMI
constexpr uint16_t joy1_pressed = 0x0014;
constexpr uint16_t joy2_pressed = 0x0015;
constexpr uint16_t joy1_held = 0x0016;
constexpr uint16_t joy2_held = 0x0017;
constexpr uint16_t palette_upload_flag = 0x0018;
constexpr uint16_t ppu_update_flag = 0x0019;
// ppu_column_flag = $001A: in runtime/game_bytes.h (the clock and the frame callback write it).
constexpr uint16_t chr_update_flag = 0x001B;
constexpr uint16_t fade_active = 0x001C;
constexpr uint16_t fade_level = 0x001D;
constexpr uint16_t fade_delta = 0x001E;
constexpr uint16_t hold_repeat_timer = 0x001F;

// Zero page, stage, level data and camera
// screen_ptr = $0020-$0021: in runtime/game_bytes.h (the frame callback writes its low byte).
constexpr uint16_t stage = 0x0022;
constexpr uint16_t stream_dir = 0x0023;
constexpr uint16_t stream_column = 0x0024;
constexpr uint16_t prev_scroll_x = 0x0025;
constexpr uint16_t prev_scroll_y = 0x0026;
constexpr uint16_t prev_player_x = 0x0027;
constexpr uint16_t block_index = 0x0028;
constexpr uint16_t stream_screen = 0x0029;
constexpr uint16_t room_flags = 0x002A;
constexpr uint16_t room_index = 0x002B;
constexpr uint16_t room_last_offset = 0x002C;
constexpr uint16_t room_screen = 0x002D;
constexpr uint16_t scroll_dir = 0x002E;
constexpr uint16_t prg_r7_saved = 0x002F;

// Zero page, player
constexpr uint16_t player_state = 0x0030;
constexpr uint16_t game_mode = 0x0031;
constexpr uint16_t shoot_timer = 0x0032;
constexpr uint16_t slide_timer = 0x0033;
constexpr uint16_t player_link_slot = 0x0034;
constexpr uint16_t player_link_dir = 0x0035;
constexpr uint16_t platform_dir = 0x0036;
constexpr uint16_t platform_speed = 0x0037;  // $37-$38
constexpr uint16_t invuln_timer = 0x0039;
constexpr uint16_t jump_cut_lock = 0x003A;
constexpr uint16_t shot_counter = 0x003B;
constexpr uint16_t death_done = 0x003C;
constexpr uint16_t pending_player_state = 0x003D;
constexpr uint16_t hurt_prev_anim = 0x003E;
constexpr uint16_t death_timer = 0x003F;

// Zero page, probes, menu window, stage hooks and progress
constexpr uint16_t probe_index = 0x0040;
constexpr uint16_t probe_max_type = 0x0041;
constexpr uint16_t probe_types = 0x0042;  // $42-$44
constexpr uint16_t sub_mode = 0x0046;
constexpr uint16_t draw_counter = 0x004F;
constexpr uint16_t menu_split = 0x0050;
constexpr uint16_t menu_split_line = 0x0051;
constexpr uint16_t menu_nt_hi = 0x0052;
// $54: attack_turn where the spawner pair defines it, zp_54 in the player-side code.
constexpr uint16_t attack_turn = 0x0054;
constexpr uint16_t zp_54 = attack_turn;
constexpr uint16_t stage_hook_state = 0x0055;
constexpr uint16_t tile_anim_timer = 0x0056;
constexpr uint16_t tile_anim_step = 0x0057;
constexpr uint16_t zp_58 = 0x0058;
constexpr uint16_t zp_59 = 0x0059;
constexpr uint16_t sequence_flag = 0x005A;
constexpr uint16_t shot_hold_slots = 0x005B;  // $5B-$5C
constexpr uint16_t platform_slot = 0x005D;
constexpr uint16_t irq_scanline = 0x005E;
constexpr uint16_t nmi_split_scroll_x = 0x005F;
constexpr uint16_t progress_flags = 0x0060;
constexpr uint16_t progress_count = 0x0061;
constexpr uint16_t hook_spawn_phase = 0x0064;
constexpr uint16_t hook_spawn_timer = 0x0065;
constexpr uint16_t hook_spawn_index = 0x0066;
constexpr uint16_t hook_spawn_pass = 0x0067;
constexpr uint16_t bg_change = 0x0068;
constexpr uint16_t split_scroll_x = 0x0069;
constexpr uint16_t split2_scroll_x = 0x006A;
constexpr uint16_t split2_nametable = 0x006B;
constexpr uint16_t entry_point = 0x006C;
constexpr uint16_t entry_point_flags = 0x006E;
constexpr uint16_t furthest_screen = 0x006F;
constexpr uint16_t screen_draw_done = 0x0070;
constexpr uint16_t zp_71 = 0x0071;
constexpr uint16_t zp_72 = 0x0072;
constexpr uint16_t split_row = 0x0073;
constexpr uint16_t stage_exit_reason = 0x0074;
constexpr uint16_t fortress_progress = 0x0075;
constexpr uint16_t zp_76 = 0x0076;

// Zero page, NMI latches and scheduler
constexpr uint16_t irq_effect_index = 0x0078;
constexpr uint16_t scroll_x_latch = 0x0079;
constexpr uint16_t scroll_nt_latch = 0x007A;
constexpr uint16_t irq_line_latch = 0x007B;
constexpr uint16_t nmi_return_addr = 0x007C;  // $7C-$7D
constexpr uint16_t channel_table = 0x0080;  // $80-$8F
constexpr uint16_t sched_rescan = 0x0090;
constexpr uint16_t current_channel = 0x0091;
constexpr uint16_t nmi_counter = 0x0092;
constexpr uint16_t sched_arg = 0x0093;  // $93-$94
constexpr uint16_t frame_counter = 0x0095;
constexpr uint16_t draw_slot = 0x0096;
constexpr uint16_t oam_index = 0x0097;
constexpr uint16_t zp_98 = 0x0098;  // never written by the game; bit 1 holds pad 2's Right down
constexpr uint16_t gravity = 0x0099;
constexpr uint16_t zp_9a = 0x009A;
constexpr uint16_t irq_enable = 0x009B;
constexpr uint16_t irq_vector = 0x009C;  // $9C-$9D
constexpr uint16_t spawn_index_right = 0x009E;
constexpr uint16_t spawn_index_left = 0x009F;

// Zero page, weapons, meters and text
constexpr uint16_t weapon = 0x00A0;
constexpr uint16_t menu_cursor = 0x00A1;
constexpr uint16_t weapon_energy = 0x00A2;  // $A2-$AD
constexpr uint16_t lives = 0x00AE;
constexpr uint16_t energy_tanks = 0x00AF;
constexpr uint16_t boss_energy = 0x00B0;
constexpr uint16_t meter_slots = 0x00B1;  // $B1-$B3
constexpr uint16_t menu_page = 0x00B4;
constexpr uint16_t weapon_use_count = 0x00B5;
constexpr uint16_t text_ptr = 0x00B6;  // $B6-$B7
constexpr uint16_t text_index = 0x00B8;
constexpr uint16_t gravity_delay = 0x00B9;
constexpr uint16_t water_flag = 0x00BA;

// Zero page, sound
constexpr uint16_t sound_flags = 0x00C0;
constexpr uint16_t sound_data_ptr = 0x00C1;  // $C1-$C2
constexpr uint16_t sound_work = 0x00C3;  // $C3-$D8
constexpr uint16_t sound_param = 0x00C3;
constexpr uint16_t sound_temp = 0x00C4;
constexpr uint16_t instrument_ptr = 0x00C5;  // $C5-$C6
constexpr uint16_t tempo_ticks = 0x00C7;
constexpr uint16_t tempo_accum = 0x00C8;
constexpr uint16_t tempo_whole = 0x00C9;
constexpr uint16_t tempo_fraction = 0x00CA;
constexpr uint16_t music_transpose = 0x00CB;
constexpr uint16_t sound_fade_speed = 0x00CC;
constexpr uint16_t sound_fade_level = 0x00CD;
constexpr uint16_t effect_priority = 0x00CE;
constexpr uint16_t effect_channels = 0x00CF;
constexpr uint16_t effect_ptr = 0x00D0;  // $D0-$D1
constexpr uint16_t effect_transpose = 0x00D2;
constexpr uint16_t effect_step_timer = 0x00D3;
constexpr uint16_t effect_gate = 0x00D4;
constexpr uint16_t effect_gate_timer = 0x00D5;
constexpr uint16_t effect_loop = 0x00D6;
constexpr uint16_t effect_resume = 0x00D7;
constexpr uint16_t effect_period_scale = 0x00D8;
constexpr uint16_t music_id = 0x00D9;
constexpr uint16_t sound_queue_write = 0x00DA;
constexpr uint16_t sound_queue_read = 0x00DB;
constexpr uint16_t sound_queue = 0x00DC;  // $DC-$E3

// Zero page, random state, banks, frame and screen
constexpr uint16_t rng_state = 0x00E4;  // $E4-$E7
constexpr uint16_t chr_bank_shadow = 0x00E8;  // $E8-$ED
constexpr uint16_t frame_busy = 0x00EE;
constexpr uint16_t engine_slot = 0x00EF;
constexpr uint16_t bank_select_shadow = 0x00F0;
constexpr uint16_t prg_r6_applied = 0x00F2;
constexpr uint16_t prg_r7_applied = 0x00F3;
constexpr uint16_t prg_r6 = 0x00F4;
constexpr uint16_t prg_r7 = 0x00F5;
constexpr uint16_t bank_switching = 0x00F6;
constexpr uint16_t sound_pending = 0x00F7;
constexpr uint16_t screen_mode = 0x00F8;
constexpr uint16_t camera_screen = 0x00F9;
constexpr uint16_t scroll_y = 0x00FA;
constexpr uint16_t scroll_x = 0x00FC;
constexpr uint16_t scroll_nt = 0x00FD;
constexpr uint16_t ppumask_shadow = 0x00FE;
constexpr uint16_t nmi_enable = 0x00FF;

// Page 1
constexpr uint16_t palette_cycle_on = 0x0100;  // $0100-$0103
constexpr uint16_t palette_cycle_step = 0x0104;  // $0104-$0107
constexpr uint16_t palette_cycle_id = 0x0108;  // $0108-$010B
constexpr uint16_t palette_cycle_timer = 0x010C;  // $010C-$010F
constexpr uint16_t removed_block_bits = 0x0110;  // $0110-$014F
constexpr uint16_t spawn_done_bits = 0x0150;  // $0150-$016F
constexpr uint16_t password_grid = 0x0150;  // $0150-$017F
// main_task_stack ($0180) and scheduler_stack ($01C0) are declared under "Areas".

// Object table
constexpr uint16_t obj_flags = 0x0300;
constexpr uint16_t obj_type = 0x0320;
constexpr uint16_t obj_x_sub = 0x0340;
constexpr uint16_t obj_x = 0x0360;
constexpr uint16_t obj_x_screen = 0x0380;
constexpr uint16_t obj_y_sub = 0x03A0;
constexpr uint16_t obj_y = 0x03C0;
constexpr uint16_t obj_y_screen = 0x03E0;
constexpr uint16_t obj_xspeed_sub = 0x0400;
constexpr uint16_t obj_xspeed = 0x0420;
constexpr uint16_t obj_yspeed_sub = 0x0440;
constexpr uint16_t obj_yspeed = 0x0460;
constexpr uint16_t obj_hit_attr = 0x0480;
constexpr uint16_t obj_dir = 0x04A0;
constexpr uint16_t obj_spawn_id = 0x04C0;
constexpr uint16_t obj_hp = 0x04E0;
constexpr uint16_t obj_work_a = 0x0500;
constexpr uint16_t obj_work_b = 0x0520;
constexpr uint16_t obj_work_c = 0x0540;
constexpr uint16_t obj_work_d = 0x0560;
constexpr uint16_t obj_sprite_flags = 0x0580;
constexpr uint16_t obj_anim_frame = 0x05A0;
constexpr uint16_t obj_anim = 0x05C0;
constexpr uint16_t obj_anim_timer = 0x05E0;

// Page 6
constexpr uint16_t palette_buffer = 0x0600;  // $0600-$061F
constexpr uint16_t palette_base = 0x0620;  // $0620-$063F
constexpr uint16_t attribute_shadow = 0x0640;  // $0640-$067F

// Page 7
constexpr uint16_t sound_channel_ram = 0x0700;  // $0700-$077F
constexpr uint16_t voice_instrument = 0x0700;  // + voice X: instrument number, 1-based; 0 = none
constexpr uint16_t voice_env_flags = 0x0704;  // + voice X: bits 0-2 envelope phase, 3 instrument changed, 5 slide, 6-7 vibrato quadrant
constexpr uint16_t voice_vib_phase = 0x0708;  // + voice X: vibrato and tremolo phase
constexpr uint16_t voice_reg0 = 0x070C;  // + voice X: register-0 value before attenuation
constexpr uint16_t voice_level = 0x0710;  // + voice X: envelope level
constexpr uint16_t voice_fine_pitch = 0x0714;  // + voice X: signed offset added to the timer period
constexpr uint16_t voice_slide = 0x0718;  // + voice X: slide speed (bits 0-6), direction (bit 7)
constexpr uint16_t voice_note = 0x071C;  // + voice X: note index + 1 of the last note (slide target)
constexpr uint16_t voice_pitch_lo = 0x0720;  // + voice X: pitch value, low byte
constexpr uint16_t voice_pitch_hi = 0x0724;  // + voice X: pitch value, high byte (noise: period index)
constexpr uint16_t track_flags = 0x0730;  // + voice X: music voices (X = $28 + ch): octave, 1.5, alt durations, tie bits
constexpr uint16_t track_transpose = 0x0734;  // + voice X: music voices: semitones added to this voice's notes
constexpr uint16_t track_timer = 0x0738;  // + voice X: music voices: ticks left in the current note
constexpr uint16_t track_gate_frac = 0x073C;  // + voice X: music voices: gate length in 1/256 of the note
constexpr uint16_t track_gate = 0x0740;  // + voice X: music voices: ticks until the note's release
constexpr uint16_t track_loop = 0x0744;  // + voice X + 4k: music voices: loop counter k (0-3)
constexpr uint16_t track_ptr_lo = 0x0750;  // $0750-$0753, by channel
constexpr uint16_t track_ptr_hi = 0x0754;  // $0754-$0757, by channel
constexpr uint16_t apu_hi_cache = 0x077C;  // $077C-$077F, by channel

// TaskEntry: four bytes per channel in channel_table.
constexpr uint16_t task_state = 0x0000;  // 0 free, 1 sleeping, 2 running, 4 ready, 8 new
constexpr uint16_t task_timer = 0x0001;  // frames to sleep
constexpr uint16_t task_b82 = 0x0002;    // entry low, or the saved S of a suspended task
constexpr uint16_t task_b83 = 0x0003;    // entry high
