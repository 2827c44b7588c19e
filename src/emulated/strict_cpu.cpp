/*
 * Turns 16-bit x86 code into DecodedInstruction records with Capstone, then judges from them and
 * Unicorn's live registers whether a 386 would refuse the instruction about to run.
 * DecodeInstruction settles what depends on the bytes alone: length, text, generation and the
 * shape of the memory operands. EffectiveAddress adds the register values, so it has to run before
 * the instruction changes them, and Refusal turns the resulting addresses into a message or an
 * empty string. InstructionCache spares repeated decoding by comparing the stored bytes with the
 * current code.
 */
#include "emulated/strict_cpu.h"

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hosted/machine.h"

namespace gm720::emulated {

namespace {

using sim::Hex;

// Capstone's registers that address memory in 16-bit code, as Unicorn numbers them.
int UnicornRegister(x86_reg r) {
  // X86_REG_INVALID, Capstone's mark for an absent base or index, falls to the default and becomes
  // 0, the value EffectiveAddress skips.
  switch (r) {
    case X86_REG_AX: return UC_X86_REG_AX;
    case X86_REG_BX: return UC_X86_REG_BX;
    case X86_REG_CX: return UC_X86_REG_CX;
    case X86_REG_DX: return UC_X86_REG_DX;
    case X86_REG_SI: return UC_X86_REG_SI;
    case X86_REG_DI: return UC_X86_REG_DI;
    case X86_REG_BP: return UC_X86_REG_BP;
    case X86_REG_SP: return UC_X86_REG_SP;
    case X86_REG_EAX: return UC_X86_REG_EAX;
    case X86_REG_EBX: return UC_X86_REG_EBX;
    case X86_REG_ECX: return UC_X86_REG_ECX;
    case X86_REG_EDX: return UC_X86_REG_EDX;
    case X86_REG_ESI: return UC_X86_REG_ESI;
    case X86_REG_EDI: return UC_X86_REG_EDI;
    case X86_REG_EBP: return UC_X86_REG_EBP;
    case X86_REG_ESP: return UC_X86_REG_ESP;
    case X86_REG_CS: return UC_X86_REG_CS;
    case X86_REG_DS: return UC_X86_REG_DS;
    case X86_REG_ES: return UC_X86_REG_ES;
    case X86_REG_FS: return UC_X86_REG_FS;
    case X86_REG_GS: return UC_X86_REG_GS;
    case X86_REG_SS: return UC_X86_REG_SS;
    default: return 0;
  }
}

// Picks the default segment: [bp+4] goes through SS, [bx+4] through DS. Only the base register
// decides it, not the index.
bool AddressesThroughStack(x86_reg base) {
  return base == X86_REG_BP || base == X86_REG_SP || base == X86_REG_EBP || base == X86_REG_ESP;
}

// The 486 and later added these to the instruction set of the 386 (and its 387); the feature
// groups Capstone knows (MMX, SSE, CMOV, ...) are all later still.
bool NewerThan386(const cs_insn& insn) {
  // These ids are settled by name first; whatever is not listed is judged by its Capstone groups
  // below. Both steps need insn.detail filled in.
  switch (insn.id) {
    case X86_INS_BSWAP:
    case X86_INS_CMPXCHG:
    case X86_INS_CMPXCHG8B:
    case X86_INS_CMPXCHG16B:
    case X86_INS_XADD:
    case X86_INS_INVD:
    case X86_INS_WBINVD:
    case X86_INS_INVLPG:
    case X86_INS_CPUID:
    case X86_INS_RDTSC:
    case X86_INS_RDTSCP:
    case X86_INS_RDMSR:
    case X86_INS_WRMSR:
    case X86_INS_RDPMC:
    case X86_INS_RSM:
    case X86_INS_SYSENTER:
    case X86_INS_SYSEXIT:
    case X86_INS_SYSCALL:
    case X86_INS_SYSRET:
    case X86_INS_UD2:
    case X86_INS_FCOMI:
    case X86_INS_FCOMIP:
    case X86_INS_FUCOMI:
    case X86_INS_FUCOMIP:
    case X86_INS_FCMOVB:
    case X86_INS_FCMOVBE:
    case X86_INS_FCMOVE:
    case X86_INS_FCMOVNB:
    case X86_INS_FCMOVNBE:
    case X86_INS_FCMOVNE:
    case X86_INS_FCMOVNU:
    case X86_INS_FCMOVU:
    case X86_INS_POPCNT:
    case X86_INS_LZCNT:
    case X86_INS_TZCNT:
    case X86_INS_MOVBE:
    case X86_INS_CRC32: return true;
    // The one-byte NOP is the 8086's; the long forms (0F 1F, 0F 18 to 0F 1E) came with the
    // Pentium Pro.
    case X86_INS_NOP: return insn.detail->x86.opcode[0] == 0x0F;
    default: break;
  }
  const cs_detail& d = *insn.detail;
  for (uint8_t i = 0; i < d.groups_count; ++i) {
    const uint8_t g = d.groups[i];
    // Groups below X86_GRP_VM are Capstone's generic ones (jump, call, return, privilege) and tell
    // nothing about the processor generation.
    if (g < X86_GRP_VM) continue;
    // Mode groups only say where an encoding is valid, and the FPU group also covers what a 387
    // has, so neither marks an instruction as newer.
    if (g == X86_GRP_MODE32 || g == X86_GRP_MODE64 || g == X86_GRP_16BITMODE || g == X86_GRP_NOT64BITMODE ||
        g == X86_GRP_FPU)
      continue;
    return true;
  }
  return false;
}

// The first operand is the destination, so "mov ss, ax" counts and "mov ax, ss" does not.
bool HoldsInterrupts(const cs_insn& insn) {
  if (insn.id == X86_INS_STI) return true;
  const cs_x86& x = insn.detail->x86;
  if (insn.id == X86_INS_POP) return x.op_count == 1 && x.operands[0].type == X86_OP_REG && x.operands[0].reg == X86_REG_SS;
  if (insn.id == X86_INS_MOV) return x.op_count >= 1 && x.operands[0].type == X86_OP_REG && x.operands[0].reg == X86_REG_SS;
  return false;
}

// One handle per thread, opened on the first decode there. Without it nothing can be checked, so a
// failure to open ends the process.
csh Capstone() {
  thread_local const csh handle = [] {
    csh h = 0;
    if (cs_open(CS_ARCH_X86, CS_MODE_16, &h) != CS_ERR_OK) {
      std::fprintf(stderr, "Capstone would not open a 16-bit x86\n");
      std::abort();
    }
    // Detail is off by default in Capstone, and insn->detail, which the operand, group and opcode
    // checks read, is filled only with it on.
    cs_option(h, CS_OPT_DETAIL, CS_OPT_ON);
    return h;
  }();
  return handle;
}

// Unicorn writes just two bytes for a 16-bit register, so v starts at 0 to keep the upper half
// clear.
uint32_t Read(uc_engine* uc, int reg) {
  uint32_t v = 0;
  uc_reg_read(uc, reg, &v);
  return v;
}

}  // namespace

DecodedInstruction DecodeInstruction(const uint8_t* code, size_t available) {
  DecodedInstruction d;
  cs_insn* insn = nullptr;
  // An x86 instruction is at most 15 bytes long, so the copy below fits d.bytes.
  const size_t n = std::min<size_t>(available, 15);
  // On failure d goes back as constructed: length 0, no text, no memory operands.
  if (cs_disasm(Capstone(), code, n, 0, 1, &insn) != 1) return d;
  d.length = static_cast<uint8_t>(insn->size);
  std::memcpy(d.bytes, code, d.length);
  d.text = insn->mnemonic;
  if (insn->op_str[0] != '\0') d.text += std::string(" ") + insn->op_str;
  d.newerThan386 = NewerThan386(*insn);
  d.holdsInterrupts = HoldsInterrupts(*insn);
  const cs_x86& x = insn->detail->x86;
  d.address32 = x.addr_size == 4;
  // LEA forms an address and reaches no memory; a long NOP is refused for itself.
  if (insn->id != X86_INS_LEA && insn->id != X86_INS_NOP) {
    // Two is the size of d.memory and enough for string moves, which name both a source and a
    // destination in memory.
    for (uint8_t i = 0; i < x.op_count && d.memoryOperands < 2; ++i) {
      const cs_x86_op& op = x.operands[i];
      if (op.type != X86_OP_MEM) continue;
      MemoryOperand& m = d.memory[d.memoryOperands++];
      // An explicit segment from Capstone wins; otherwise the base register chooses between SS and
      // DS.
      const x86_reg segment = op.mem.segment != X86_REG_INVALID ? static_cast<x86_reg>(op.mem.segment)
                              : AddressesThroughStack(static_cast<x86_reg>(op.mem.base)) ? X86_REG_SS
                                                                                         : X86_REG_DS;
      m.segment = UnicornRegister(segment);
      m.base = UnicornRegister(static_cast<x86_reg>(op.mem.base));
      m.index = UnicornRegister(static_cast<x86_reg>(op.mem.index));
      m.scale = static_cast<uint8_t>(op.mem.scale);
      m.displacement = static_cast<int32_t>(op.mem.disp);
      m.bytes = op.size;
    }
  }
  // Releases the detail that x points into as well, so everything d keeps has been copied out by
  // now.
  cs_free(insn, 1);
  return d;
}

uint32_t EffectiveAddress(const DecodedInstruction& d, const MemoryOperand& m, uc_struct* uc) {
  // A negative displacement becomes a large unsigned value and the sum wraps. With BX = 2 and
  // displacement -4 the sum is FFFFFFFE: 16-bit addressing masks it to FFFE, while 32-bit
  // addressing keeps it and Refusal rejects it.
  uint32_t ea = static_cast<uint32_t>(m.displacement);
  if (m.base != 0) ea += Read(uc, m.base);
  if (m.index != 0) ea += Read(uc, m.index) * m.scale;
  return d.address32 ? ea : ea & 0xFFFF;
}

// The offset is what remains after taking off CS x 16: with CS = 1234 and linear 12350 it is 0010,
// giving "1234:0010".
std::string Where(uc_struct* uc, uint32_t linear) {
  const uint32_t cs = Read(uc, UC_X86_REG_CS);
  return Hex(cs, 4) + ":" + Hex((linear - cs * 16) & 0xFFFF, 4);
}

std::string Refusal(const DecodedInstruction& d, const uint32_t* eas, uc_struct* uc, uint32_t linear) {
  // A lambda, so that CS is read and the text built only when something is refused.
  const auto at = [&] { return Where(uc, linear) + ": " + d.text; };
  if (d.newerThan386) return "not a 386 instruction at " + at();
  for (uint8_t i = 0; i < d.memoryOperands; ++i) {
    const MemoryOperand& m = d.memory[i];
    const uint32_t ea = eas[i];
    if (ea > 0xFFFF) return "address above FFFF at " + at() + " addresses offset " + Hex(ea, 8);
    // ea is at most FFFF here, so the sum cannot overflow. A word at FFFE ends exactly at 10000
    // and passes; a word at FFFF reaches 10001 and is refused.
    if (ea + m.bytes > 0x10000)
      return "segment end passed at " + at() + " reaches " + std::to_string(m.bytes) + " bytes at offset " +
             Hex(ea, 4);
  }
  return {};
}

// The reference points into entries_, which may move when an entry is added and is overwritten
// when a slot is reused, so it holds only until the next call.
const DecodedInstruction& InstructionCache::At(uint32_t linear, const uint8_t* code, size_t available) {
  uint32_t& slot = slots_[linear & 0xFFFF];
  if (slot == 0) {
    entries_.push_back(Entry{linear, DecodeInstruction(code, available)});
    // The size after the push is the new index plus 1, which leaves 0 free to mean an empty slot.
    slot = static_cast<uint32_t>(entries_.size());
    return entries_.back().decoded;
  }
  Entry& e = entries_[slot - 1];
  DecodedInstruction& d = e.decoded;
  // Linear addresses 12345 and 22345 share slot 2345, so the full address is checked too. The
  // length is tested against available before memcmp, which keeps the comparison inside the
  // caller's bytes; an undecodable entry is tried again at each visit.
  if (e.linear != linear || d.length == 0 || d.length > available || std::memcmp(d.bytes, code, d.length) != 0) {
    e.linear = linear;
    d = DecodeInstruction(code, available);
  }
  return d;
}

}  // namespace gm720::emulated
