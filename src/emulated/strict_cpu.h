#pragma once
// What a 386 in real mode refuses and Unicorn runs without complaint, instruction by
// instruction: a memory operand that passes the end of its 64 KB segment (a general-protection
// or stack fault on the 386; Unicorn reads on), a 32-bit effective address above 0xFFFF, and an
// instruction the 386 does not have (bswap, cmpxchg, xadd, cmov, cpuid, rdtsc, ...).
//
// Each instruction is decoded once, by Capstone, and kept by its linear address together with
// its bytes: an instruction whose bytes have changed since (code the image was made to
// overwrite) is decoded afresh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct uc_struct;

namespace gm720::emulated {

// Registers are Unicorn's register ids; 0 is none.
struct MemoryOperand {
  int segment = 0;
  int base = 0;
  int index = 0;
  uint8_t scale = 1;
  int32_t displacement = 0;
  uint8_t bytes = 0;
};

struct DecodedInstruction {
  uint8_t length = 0;
  uint8_t bytes[16] = {};
  bool address32 = false;
  bool newerThan386 = false;
  bool holdsInterrupts = false;  // MOV SS, POP SS and STI: no interrupt before the next one
  uint8_t memoryOperands = 0;
  MemoryOperand memory[2];
  std::string text;  // as Capstone writes it: "mov ax, word ptr fs:[bx]"
};

// Decodes one 16-bit-mode instruction from `code` (at most `available` bytes); an
// undecodable one has length 0.
DecodedInstruction DecodeInstruction(const uint8_t* code, size_t available);

// The effective address of `m` from the registers as they are: 32 bits with 32-bit
// addressing, wrapped at 64 KB with 16-bit addressing, as the 386 forms it.
uint32_t EffectiveAddress(const DecodedInstruction& d, const MemoryOperand& m, uc_struct* uc);

// What a 386 would refuse of `d`, about to run at `linear` with `ea` the effective addresses of
// its memory operands, or "": the kind, where (CS:IP), the instruction and what it reaches.
std::string Refusal(const DecodedInstruction& d, const uint32_t* ea, uc_struct* uc, uint32_t linear);

// "CCCC:IIII" of the instruction at `linear` (Unicorn's EIP holds the linear address in hooks).
std::string Where(uc_struct* uc, uint32_t linear);

// Direct-mapped by the low 16 bits of the linear address: the image's code, less than 64 KB,
// never has two instructions in one slot.
class InstructionCache {
 public:
  const DecodedInstruction& At(uint32_t linear, const uint8_t* code, size_t available);

 private:
  struct Entry {
    uint32_t linear;
    DecodedInstruction decoded;
  };
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(0x10000);  // 1 + index into entries_; 0 none
  std::vector<Entry> entries_;
};

}  // namespace gm720::emulated
