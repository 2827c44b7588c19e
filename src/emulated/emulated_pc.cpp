#include "emulated/emulated_pc.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>

#include "emulated/strict_cpu.h"
#include "frame/image_layout.h"

namespace gm720::emulated {

namespace {

using sim::Hex;

constexpr uint32_t kGuardStart = 0x100000;  // what FFFF:xxxx reaches above 1 MB
constexpr uint32_t kGuardBytes = 0x10000;
constexpr uint32_t kWindow = sim::Machine::kVideoWindow;
// A call that runs longer than this is taken to be stuck. Counted in the block hook: a
// timeout would start a timer thread for every call.
constexpr uint64_t kInstructionLimit = 2'000'000'000;

uint32_t Linear(FarPtr p) { return sim::Machine::Linear(p.segment, p.offset); }

uint32_t ReadReg(uc_engine* uc, int reg) {
  uint32_t v = 0;
  uc_reg_read(uc, reg, &v);
  return v;
}

void WriteReg(uc_engine* uc, int reg, uint32_t v) { uc_reg_write(uc, reg, &v); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Unicorn keeps a page table it never frees; it is not this program's leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn.so\n"; }
#endif

struct Hooks {
  static void Write(uc_engine* uc, uc_mem_type, uint64_t address, int size, int64_t value, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    sim::Machine& m = *pc.machine_;
    for (int i = 0; i < size; ++i) {
      const uint32_t linear = static_cast<uint32_t>(address) + static_cast<uint32_t>(i);
      const uint8_t byte = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
      if (linear >= kGuardStart) {
        pc.Violation("write to linear " + Hex(linear, 6) + ", above the first megabyte");
        continue;
      }
      if (linear >= pc.ownBlockStart_ && linear < pc.ownBlockEnd_) continue;  // the image's own block
      if (linear >= kWindow && linear < kWindow + 0x10000) {
        const uint16_t offset = static_cast<uint16_t>(linear - kWindow);
        if (!(byte == 0 && IsBankClear(uc, m))) m.NoteVideoWriteOutside(offset);
        continue;
      }
      m.WriteByte(FarPtr{static_cast<uint16_t>(linear & 0xF), static_cast<uint16_t>(linear >> 4)}, byte);
    }
  }

  // The mode set clears a bank with one REP STOSW of zeros; no other word-string store
  // goes to the window. In a write hook EIP holds the writing instruction's linear address.
  static bool IsBankClear(uc_engine* uc, sim::Machine& m) {
    const uint32_t at = ReadReg(uc, UC_X86_REG_EIP);
    return at + 1 < sim::Machine::kMemoryBytes && m.Peek(at) == 0xF3 && m.Peek(at + 1) == 0xAB;
  }

  static void Out(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    sim::Machine& m = *pc.machine_;
    if (size != 1) {
      pc.StopWith("OUT of " + std::to_string(size) + " bytes to port " + Hex(port, 4));
      return;
    }
    const int before = m.adapter.WindowBank();
    m.adapter.WritePort(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    if (m.adapter.WindowBank() != before) {
      m.adapter.StoreBank(before, m.Memory() + kWindow);
      std::memcpy(m.Memory() + kWindow, m.adapter.Window(), sim::AdapterModel::kBankBytes);
    }
  }

  static void Interrupt(uc_engine* uc, uint32_t number, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    if (number != 0x21 && number != 0x10) {
      pc.StopWith("interrupt " + Hex(number, 2) + "h at " + Hex(ReadReg(uc, UC_X86_REG_CS), 4) + ":" +
                  Hex(ReadReg(uc, UC_X86_REG_EIP) & 0xFFFF, 4));
      return;
    }
    platform::IntRegs r;
    r.ax = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_AX));
    r.bx = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_BX));
    r.cx = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_CX));
    r.dx = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_DX));
    r.ds = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_DS));
    r.es = static_cast<uint16_t>(ReadReg(uc, UC_X86_REG_ES));
    const uint32_t flagsBefore = ReadReg(uc, UC_X86_REG_EFLAGS);
    pc.machine_->Interrupt(static_cast<uint8_t>(number), r);
    WriteReg(uc, UC_X86_REG_AX, r.ax);
    WriteReg(uc, UC_X86_REG_BX, r.bx);
    WriteReg(uc, UC_X86_REG_CX, r.cx);
    WriteReg(uc, UC_X86_REG_DX, r.dx);
    WriteReg(uc, UC_X86_REG_EFLAGS, r.carry ? (flagsBefore | 1u) : (flagsBefore & ~1u));
    // A real-mode service owes nothing to the upper halves, and some video BIOSes lose BP,
    // SI and DI: the image must keep for itself whatever it needs across the call.
    const auto high = [&pc] { return static_cast<uint32_t>(pc.garbage_()) & 0xFFFF0000u; };
    for (int reg : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
                    UC_X86_REG_EDI, UC_X86_REG_EBP})
      WriteReg(uc, reg, high() | (ReadReg(uc, reg) & 0xFFFFu));
    if (number == 0x10)
      for (int reg : {UC_X86_REG_BP, UC_X86_REG_SI, UC_X86_REG_DI})
        WriteReg(uc, reg, static_cast<uint16_t>(pc.garbage_()));
    // Nor does it owe the direction flag or ESP's upper half (the stack itself is SS:SP).
    if (pc.strictness_.hostileInterrupts) {
      WriteReg(uc, UC_X86_REG_EFLAGS, ReadReg(uc, UC_X86_REG_EFLAGS) | 0x0400u);
      WriteReg(uc, UC_X86_REG_ESP, high() | (ReadReg(uc, UC_X86_REG_ESP) & 0xFFFFu));
    }
  }

  static void Code(uc_engine*, uint64_t address, uint32_t, void* user) {
    static_cast<EmulatedPc*>(user)->OnInstruction(static_cast<uint32_t>(address));
  }

  static void Block(uc_engine* uc, uint64_t address, uint32_t, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    uint16_t& count = pc.blockInstructions_[static_cast<uint32_t>(address) % pc.blockInstructions_.size()];
    if (count == 0) {
      uc_tb tb{};
      count = uc_ctl_request_cache(uc, address, &tb) == UC_ERR_OK && tb.icount > 0 ? tb.icount : 1;
    }
    pc.instructions_ += count;
    if (pc.instructions_ > kInstructionLimit)
      pc.StopWith("no return after " + std::to_string(kInstructionLimit) + " instructions");
  }

  static bool Unmapped(uc_engine* uc, uc_mem_type type, uint64_t address, int, int64_t, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    (void)uc;
    pc.StopWith(std::string(type == UC_MEM_FETCH_UNMAPPED ? "fetch" : "access") + " of unmapped " +
                Hex(static_cast<uint32_t>(address), 6));
    return false;
  }

  static void Invalid(uc_engine* uc, void* user) {
    auto& pc = *static_cast<EmulatedPc*>(user);
    pc.StopWith("invalid instruction at " + Hex(ReadReg(uc, UC_X86_REG_CS), 4) + ":" +
                Hex(ReadReg(uc, UC_X86_REG_EIP) & 0xFFFF, 4));
  }
};

EmulatedPc::EmulatedPc(MzFile image, uint32_t garbageSeed, Strictness strictness)
    : image_(std::move(image)),
      machine_(std::make_unique<sim::Machine>()),
      garbageSeed_(garbageSeed),
      strictness_(strictness),
      decoded_(std::make_unique<InstructionCache>()) {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) {
    std::fprintf(stderr, "Unicorn would not open a 16-bit x86\n");
    std::abort();
  }
  // The write hook comes first: only then do write hooks see the exact instruction address.
  WatchWrites(0, 0);
  uc_hook h;
  uc_mem_map_ptr(uc_, 0, sim::Machine::kMemoryBytes, UC_PROT_ALL, machine_->Memory());
  uc_mem_map(uc_, kGuardStart, kGuardBytes, UC_PROT_ALL);
  uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(&Hooks::Out), this, 1, 0, UC_X86_INS_OUT);
  uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&Hooks::Interrupt), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Hooks::Block), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&Hooks::Unmapped), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&Hooks::Invalid), this, 1, 0);
  if (strictness_.cpu386 || strictness_.timerMeanInstructions != 0)
    uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&Hooks::Code), this, 1, 0);
  PowerOn();
}

EmulatedPc::~EmulatedPc() { uc_close(uc_); }

void EmulatedPc::PowerOn(const sim::MachineOptions& options) {
  machine_->PowerOn(options);
  garbage_.seed(garbageSeed_);  // the same registers for the same calls after every power-on
  timer_.seed(garbageSeed_ ^ 0x71C0u);  // and the same interrupts
  timerCountdown_ = 0;
  std::memset(machine_->Memory() + kWindow, 0, sim::AdapterModel::kBankBytes);
  segment_ = 0;
}

void EmulatedPc::LoadImage(uint16_t segment) {
  const uint32_t base = uint32_t{segment} << 4;
  uint8_t* memory = machine_->Memory();
  const size_t bytes = std::min<size_t>(image_.loadImage.size(), sim::Machine::kMemoryBytes - base);
  std::vector<uint8_t> loaded(image_.loadImage.begin(), image_.loadImage.begin() + static_cast<long>(bytes));
  for (uint32_t at : image_.fixups) {
    if (at + 1 >= bytes) continue;
    const uint16_t word = static_cast<uint16_t>((loaded[at] | loaded[at + 1] << 8) + segment);
    loaded[at] = static_cast<uint8_t>(word);
    loaded[at + 1] = static_cast<uint8_t>(word >> 8);
  }
  // A load at the same segment puts the same bytes back, so what was translated from them
  // still holds; but not where the image was overwritten since (a host that aimed the
  // driver's writes at its code, say): this copy is one Unicorn does not see, so those pages
  // are translated afresh.
  if (translatedSegment_ == segment) {
    constexpr uint32_t kPage = 0x1000;
    for (uint32_t at = 0; at < bytes; at += kPage) {
      const uint32_t n = std::min<uint32_t>(kPage, static_cast<uint32_t>(bytes) - at);
      if (std::memcmp(memory + base + at, loaded.data() + at, n) == 0) continue;
      uc_ctl_remove_cache(uc_, base + at, base + at + n);
      std::fill_n(blockInstructions_.begin() + base + at, n, uint16_t{0});
    }
  }
  std::memcpy(memory + base, loaded.data(), bytes);
  // Code translated from an earlier load elsewhere is stale now.
  if (translatedSegment_ != segment) {
    if (translatedSegment_ != 0) {
      const uint32_t old = uint32_t{translatedSegment_} << 4;
      uc_ctl_remove_cache(uc_, old, old + image_.loadImage.size());
    }
    uc_ctl_remove_cache(uc_, base, base + image_.loadImage.size());
    translatedSegment_ = segment;
    std::fill(blockInstructions_.begin(), blockInstructions_.end(), uint16_t{0});
  }
  WatchWrites(base, base + static_cast<uint32_t>(image_.loadImage.size()));
  machine_->imageSegment = segment;
  segment_ = segment;
}

// Every write is watched but those into the image itself and into the displayed rows of the
// window, which are always the driver's to make and are nearly all of its writes: watched,
// every store would take Unicorn's slow path.
void EmulatedPc::WatchWrites(uint32_t imageStart, uint32_t imageEnd) {
  for (uc_hook hook : writeHooks_) uc_hook_del(uc_, hook);
  writeHooks_.clear();
  std::vector<std::pair<uint32_t, uint32_t>> unwatched = {{kWindow, kWindow + 0x4650},
                                                          {kWindow + 0x8000, kWindow + 0xC650}};
  if (imageEnd > imageStart) unwatched.emplace_back(imageStart, imageEnd);
  std::sort(unwatched.begin(), unwatched.end());
  uint32_t from = 0;
  for (auto [start, end] : unwatched) {
    if (start > from) AddWriteHook(from, start - 1);
    from = std::max(from, end);
  }
  AddWriteHook(from, kGuardStart + kGuardBytes - 1);
}

void EmulatedPc::AddWriteHook(uint32_t first, uint32_t last) {
  uc_hook h = 0;
  uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Hooks::Write), this, first, last);
  writeHooks_.push_back(h);
}

// What the image wrote into the window goes back to the bank it shows.
void EmulatedPc::SyncWindow() {
  machine_->adapter.StoreBank(machine_->adapter.WindowBank(), machine_->Memory() + kWindow);
}

void EmulatedPc::StopWith(const std::string& why) {
  if (stopReason_.empty()) stopReason_ = why;
  uc_emu_stop(uc_);
}

void EmulatedPc::Violation(const std::string& what) {
  if (!machine_->DriverRunning()) return;
  ++machine_->violationCount;
  if (machine_->violations.size() < sim::Machine::kViolationsKept) machine_->violations.push_back(what);
}

CallReport EmulatedPc::DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) {
  return FarCall(FarPtr{0x0000, segment_}, {record.segment, record.offset}, writable);
}

CallReport EmulatedPc::FarCall(FarPtr target, const std::vector<uint16_t>& pushed,
                               const std::vector<sim::HostCell>& writable) {
  sim::Machine& m = *machine_;
  // The host pushes its arguments and the far return address on its own stack.
  uint16_t sp = kHostStackTop;
  const uint16_t spBefore = sp;
  for (uint16_t w : pushed) {
    sp = static_cast<uint16_t>(sp - 2);
    m.PokeWord(sim::Machine::Linear(kHostStackSegment, sp), w);
  }
  sp = static_cast<uint16_t>(sp - 4);
  m.PokeWord(sim::Machine::Linear(kHostStackSegment, sp), kReturnAddress.offset);
  m.PokeWord(sim::Machine::Linear(kHostStackSegment, static_cast<uint16_t>(sp + 2)), kReturnAddress.segment);
  m.Poke(Linear(kReturnAddress), 0xF4);  // HLT, never reached: the emulation stops here

  // A 386 host leaves whatever it likes in the upper halves and in the other registers.
  const auto garbage = [this] { return static_cast<uint32_t>(garbage_()); };
  const uint16_t bx = static_cast<uint16_t>(garbage()), cx = static_cast<uint16_t>(garbage());
  const uint16_t si = static_cast<uint16_t>(garbage()), di = static_cast<uint16_t>(garbage());
  const uint16_t bp = static_cast<uint16_t>(garbage());
  const uint16_t ds = static_cast<uint16_t>(garbage()), fs = static_cast<uint16_t>(garbage());
  const uint16_t gs = static_cast<uint16_t>(garbage());
  const auto high = [&] { return garbage() & 0xFFFF0000u; };
  WriteReg(uc_, UC_X86_REG_EAX, garbage());
  WriteReg(uc_, UC_X86_REG_EBX, high() | bx);
  WriteReg(uc_, UC_X86_REG_ECX, high() | cx);
  WriteReg(uc_, UC_X86_REG_EDX, garbage());
  WriteReg(uc_, UC_X86_REG_ESI, high() | si);
  WriteReg(uc_, UC_X86_REG_EDI, high() | di);
  WriteReg(uc_, UC_X86_REG_EBP, high() | bp);
  WriteReg(uc_, UC_X86_REG_DS, ds);
  WriteReg(uc_, UC_X86_REG_ES, static_cast<uint16_t>(garbage()));
  WriteReg(uc_, UC_X86_REG_FS, fs);
  WriteReg(uc_, UC_X86_REG_GS, gs);
  WriteReg(uc_, UC_X86_REG_SS, kHostStackSegment);
  WriteReg(uc_, UC_X86_REG_ESP, high() | sp);
  // Interrupts on, and the direction flag as a careless host may leave it.
  WriteReg(uc_, UC_X86_REG_EFLAGS, 0x0002u | 0x0200u | ((garbage() & 1) ? 0x0400u : 0u));
  WriteReg(uc_, UC_X86_REG_CS, target.segment);

  stopReason_.clear();
  instructions_ = 0;
  m.BeginDriverCall(writable);
  BeginStrictCall();
  ownBlockStart_ = ownBlockEnd_ = 0;
  std::vector<sim::BlockInfo> blocks;
  m.dos.Walk(blocks);
  for (const sim::BlockInfo& b : blocks)
    if (b.segment == segment_ && b.owner == sim::kOwnerImage) {
      ownBlockStart_ = uint32_t{b.segment} << 4;
      ownBlockEnd_ = ownBlockStart_ + (uint32_t{b.paragraphs} << 4);
    }
  const uc_err err = uc_emu_start(uc_, Linear(target), Linear(kReturnAddress), 0, 0);
  m.EndDriverCall();
  SyncWindow();
  totalInstructions_ += instructions_;

  CallReport report;
  report.instructions = instructions_;
  report.stackUse = stackUse_;
  deepestStackUse_ = std::max(deepestStackUse_, stackUse_);
  report.ax = static_cast<uint16_t>(ReadReg(uc_, UC_X86_REG_AX));
  report.dx = static_cast<uint16_t>(ReadReg(uc_, UC_X86_REG_DX));
  const auto fail = [&](const std::string& why) {
    report.ok = false;
    report.error = why;
    return report;
  };
  if (!stopReason_.empty()) return fail("the CPU stopped: " + stopReason_);
  if (err != UC_ERR_OK) return fail(std::string("the CPU stopped: ") + uc_strerror(err));
  const uint16_t cs = static_cast<uint16_t>(ReadReg(uc_, UC_X86_REG_CS));
  const uint16_t ip = static_cast<uint16_t>(ReadReg(uc_, UC_X86_REG_EIP));
  if (FarPtr{ip, cs} != kReturnAddress)
    return fail("did not return (stopped at " + Hex(cs, 4) + ":" + Hex(ip, 4) + ")");

  std::string changed;
  const auto expect = [&](const char* name, int reg, uint16_t before) {
    if (static_cast<uint16_t>(ReadReg(uc_, reg)) != before)
      changed += std::string(changed.empty() ? "" : ", ") + name;
  };
  expect("BX", UC_X86_REG_BX, bx);
  expect("CX", UC_X86_REG_CX, cx);
  expect("SI", UC_X86_REG_SI, si);
  expect("DI", UC_X86_REG_DI, di);
  expect("BP", UC_X86_REG_BP, bp);
  expect("DS", UC_X86_REG_DS, ds);
  expect("FS", UC_X86_REG_FS, fs);
  expect("GS", UC_X86_REG_GS, gs);
  expect("SS", UC_X86_REG_SS, kHostStackSegment);
  expect("SP", UC_X86_REG_SP, spBefore);
  if (!changed.empty()) return fail("returned with the host's " + changed + " changed");
  return report;
}

FarPtr EmulatedPc::EntryAddress(int slot) const {
  const uint32_t at = (uint32_t{segment_} << 4) + kEntryTableOffset + 2 * static_cast<uint32_t>(slot);
  return FarPtr{machine_->PeekWord(at), segment_};
}

uint32_t EmulatedPc::NameAddress() const {
  const uint32_t pointer = (uint32_t{segment_} << 4) + kNamePointerOffset;
  return sim::Machine::Linear(machine_->PeekWord(pointer + 2), machine_->PeekWord(pointer));
}

DriverState EmulatedPc::ReadState() const {
  DriverState s;
  const uint32_t base = uint32_t{segment_} << 4;
  const uint32_t at = base + ((NameAddress() + sizeof DriverName - base + 31) & ~uint32_t{31});
  std::memcpy(static_cast<void*>(&s), machine_->Memory() + at, sizeof s);
  return s;
}

DriverInfo EmulatedPc::ReadInfo() const {
  DriverInfo d;
  std::memcpy(static_cast<void*>(&d), machine_->Memory() + NameAddress() - sizeof d, sizeof d);
  return d;
}

}  // namespace gm720::emulated
