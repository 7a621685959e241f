/*
 * Keeps PRG and CHR as two flat byte arrays that tests patch in place, and assembles an iNES file
 * from them on request. The setters return the builder, so calls can be chained. The header is
 * computed anew from the array sizes and flags for each image, and the broken variants alter a
 * fresh copy, leaving the builder unchanged.
 */
#include "tests/support/cartridge.h"

#include <cstdio>
#include <stdexcept>

CartridgeBuilder::CartridgeBuilder() : prg_(32 * 8192, 0), chr_(16 * 8192, 0) {}

CartridgeBuilder& CartridgeBuilder::put(int bank, uint16_t cpu_addr,
                                        std::initializer_list<uint8_t> bytes) {
    return put(bank, cpu_addr, std::vector<uint8_t>(bytes));
}

CartridgeBuilder& CartridgeBuilder::put(int bank, uint16_t cpu_addr,
                                        const std::vector<uint8_t>& bytes) {
    // Bank 28 at $83C7 gives 28 * 8192 + $03C7 = $383C7. Only the end of PRG is checked, so bytes
    // running past a bank's end continue into the next bank.
    size_t off = static_cast<size_t>(bank) * 8192 + (cpu_addr & 0x1FFF);
    if (off + bytes.size() > prg_.size()) throw std::out_of_range("put outside PRG");
    for (size_t i = 0; i < bytes.size(); ++i) prg_[off + i] = bytes[i];
    return *this;
}

// The offset counts from the start of CHR, with no bank or address window involved.
CartridgeBuilder& CartridgeBuilder::put_chr(int offset, const std::vector<uint8_t>& bytes) {
    if (offset + bytes.size() > chr_.size()) throw std::out_of_range("put_chr outside CHR");
    for (size_t i = 0; i < bytes.size(); ++i) chr_[offset + i] = bytes[i];
    return *this;
}

CartridgeBuilder& CartridgeBuilder::mapper(int number) { mapper_ = number; return *this; }
// Resizing keeps the bytes that still fit and zero-fills growth, so enlarge PRG before putting
// data in the added banks.
CartridgeBuilder& CartridgeBuilder::prg_banks_16k(int n) { prg_.resize(n * 16384u, 0); return *this; }
CartridgeBuilder& CartridgeBuilder::chr_banks_8k(int n) { chr_.resize(n * 8192u, 0); return *this; }
CartridgeBuilder& CartridgeBuilder::vertical_mirroring(bool on) { vertical_ = on; return *this; }
CartridgeBuilder& CartridgeBuilder::trainer(bool on) { trainer_ = on; return *this; }

std::vector<uint8_t> CartridgeBuilder::header() const {
    std::vector<uint8_t> h(16, 0);
    h[0] = 'N'; h[1] = 'E'; h[2] = 'S'; h[3] = 0x1A;
    h[4] = static_cast<uint8_t>(prg_.size() / 16384);
    h[5] = static_cast<uint8_t>(chr_.size() / 8192);
    // The mapper number is split: its low nibble goes in the top of byte 6, its high nibble stays
    // in the top of byte 7. The defaults, mapper 4 with no flags, give $40 and $00.
    h[6] = static_cast<uint8_t>((mapper_ & 0x0F) << 4 | (trainer_ ? 4 : 0) | (vertical_ ? 1 : 0));
    h[7] = static_cast<uint8_t>(mapper_ & 0xF0);
    return h;
}

std::vector<uint8_t> CartridgeBuilder::image() const {
    std::vector<uint8_t> out = header();
    if (trainer_) out.insert(out.end(), 512, 0xEE);
    out.insert(out.end(), prg_.begin(), prg_.end());
    out.insert(out.end(), chr_.begin(), chr_.end());
    return out;
}

std::vector<uint8_t> CartridgeBuilder::image_without_magic() const {
    std::vector<uint8_t> out = image();
    out[0] = 'X';
    return out;
}

std::vector<uint8_t> CartridgeBuilder::image_truncated(size_t drop_bytes) const {
    std::vector<uint8_t> out = image();
    // Bytes are cut from the end, so CHR goes first. Dropping as much as the image holds, or more,
    // gives an empty file instead of wrapping the size.
    out.resize(out.size() > drop_bytes ? out.size() - drop_bytes : 0);
    return out;
}

std::vector<uint8_t> CartridgeBuilder::image_zero_prg() const {
    std::vector<uint8_t> out = header();
    // The count and the PRG bytes are both left out, so CHR follows the header directly.
    out[4] = 0;
    out.insert(out.end(), chr_.begin(), chr_.end());
    return out;
}

std::string CartridgeBuilder::write(const std::string& path) const {
    return write_bytes(path, image());
}

std::string CartridgeBuilder::write_bytes(const std::string& path,
                                          const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
