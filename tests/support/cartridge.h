// Synthetic iNES cartridges for tests: an MMC3 image with 32 x 8 KB PRG and 128 KB CHR.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CartridgeBuilder {
public:
    CartridgeBuilder();

    // Places bytes in 8 KB PRG bank `bank` at the CPU address they have when that bank is
    // mapped in its window ($8000/$A000/$C000/$E000; only the low 13 bits select the offset).
    CartridgeBuilder& put(int bank, uint16_t cpu_addr, std::initializer_list<uint8_t> bytes);
    CartridgeBuilder& put(int bank, uint16_t cpu_addr, const std::vector<uint8_t>& bytes);
    CartridgeBuilder& put_chr(int offset, const std::vector<uint8_t>& bytes);
    CartridgeBuilder& mapper(int number);   // header mapper number (default 4)
    CartridgeBuilder& prg_banks_16k(int n); // default 16
    CartridgeBuilder& chr_banks_8k(int n);  // default 16
    CartridgeBuilder& vertical_mirroring(bool on);
    CartridgeBuilder& trainer(bool on);     // inserts a 512-byte trainer after the header

    std::vector<uint8_t>& prg() { return prg_; }
    std::vector<uint8_t>& chr() { return chr_; }

    std::vector<uint8_t> image() const;
    // Broken variants.
    std::vector<uint8_t> image_without_magic() const;
    std::vector<uint8_t> image_truncated(size_t drop_bytes = 4096) const;
    std::vector<uint8_t> image_zero_prg() const;
    // Writes image() (or the given bytes) to a file; returns the path.
    std::string write(const std::string& path) const;
    static std::string write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

private:
    std::vector<uint8_t> header() const;
    std::vector<uint8_t> prg_, chr_;
    int mapper_ = 4;
    bool vertical_ = false;
    bool trainer_ = false;
};
