// The emulated PC as strict as a 386, instruction by instruction: what the 386 refuses
// (strict_cpu.h), the private stack's depth, and timer interrupts inside calls.
#include <unicorn/unicorn.h>

#include <algorithm>

#include "emulated/emulated_pc.h"
#include "emulated/strict_cpu.h"

namespace gm720::emulated {

namespace {

using sim::Hex;

uint32_t Read(uc_engine* uc, int reg) {
  uint32_t v = 0;
  uc_reg_read(uc, reg, &v);
  return v;
}

constexpr uint32_t kInterruptFlag = 0x0200;

}  // namespace

uint16_t EmulatedPc::StackReserve() const {
  const uint32_t top = uint32_t{image_.stackSegment} * 16 + image_.stackPointer;
  return static_cast<uint16_t>(top > image_.loadImage.size() ? top - image_.loadImage.size() : 0);
}

void EmulatedPc::BeginStrictCall() {
  findingsAt_.clear();
  stackUse_ = 0;
  interruptsHeld_ = false;
  if (timerCountdown_ == 0 && strictness_.timerMeanInstructions != 0)
    timerCountdown_ = 1 + static_cast<uint32_t>(timer_() % (2 * strictness_.timerMeanInstructions));
}

// Called before each instruction runs: its registers are those of the boundary before it.
void EmulatedPc::OnInstruction(uint32_t linear) {
  if (linear >= sim::Machine::kMemoryBytes) return;
  const DecodedInstruction& d =
      decoded_->At(linear, machine_->Memory() + linear, sim::Machine::kMemoryBytes - linear);
  const uint16_t ss = static_cast<uint16_t>(Read(uc_, UC_X86_REG_SS));
  const uint16_t sp = static_cast<uint16_t>(Read(uc_, UC_X86_REG_SP));

  // On the private stack, the deepest an interrupt arriving here would reach.
  const uint32_t top = uint32_t{image_.stackSegment} * 16 + image_.stackPointer;
  if (ss == segment_ && sp <= top && sp >= image_.loadImage.size())
    stackUse_ = static_cast<uint16_t>(std::max<uint32_t>(stackUse_, top - sp + strictness_.timerFrameBytes));

  if (strictness_.cpu386 && (d.newerThan386 || d.memoryOperands != 0)) {
    uint32_t ea[2] = {};
    for (uint8_t i = 0; i < d.memoryOperands; ++i) ea[i] = EffectiveAddress(d, d.memory[i], uc_);
    std::string refused = Refusal(d, ea, uc_, linear);
    if (refused.empty()) {
      // What lies just below SS:SP belongs to whatever interrupt comes next.
      const uint32_t stackAt = uint32_t{ss} * 16 + sp;
      for (uint8_t i = 0; i < d.memoryOperands && refused.empty(); ++i) {
        const MemoryOperand& m = d.memory[i];
        const uint32_t at = (m.segment == UC_X86_REG_SS ? ss : Read(uc_, m.segment)) * 16 + ea[i];
        if (at < stackAt && at + strictness_.timerFrameBytes >= stackAt)
          refused = "access below SP at " + Where(uc_, linear) + ": " + d.text + " reaches " + Hex(ss, 4) + ":" +
                    Hex(static_cast<uint16_t>(at - uint32_t{ss} * 16), 4) + ", SP " + Hex(sp, 4);
      }
    }
    if (!refused.empty()) Finding(linear, refused);
  }

  if (strictness_.timerMeanInstructions != 0 && --timerCountdown_ == 0) {
    if (interruptsHeld_ || !(Read(uc_, UC_X86_REG_EFLAGS) & kInterruptFlag)) {
      timerCountdown_ = 1;  // it waits for the first boundary that takes it
    } else {
      TimerInterrupt(ss, sp);
      timerCountdown_ = 1 + static_cast<uint32_t>(timer_() % (2 * strictness_.timerMeanInstructions));
    }
  }
  interruptsHeld_ = d.holdsInterrupts;
}

// IRQ 0 and its handler push their frame below SS:SP and leave it there, as anything they
// wrote; the interrupted code must find all it still needs above SP.
void EmulatedPc::TimerInterrupt(uint16_t ss, uint16_t sp) {
  ++timerInterrupts_;
  const uint16_t frame = strictness_.timerFrameBytes;
  const uint32_t base = uint32_t{ss} << 4;
  for (uint32_t i = 1; i <= frame; ++i) {
    const uint32_t at = base + static_cast<uint16_t>(sp - i);
    if (at < sim::Machine::kMemoryBytes) machine_->Memory()[at] = static_cast<uint8_t>(timer_());
  }
  if (ss == segment_ && sp >= image_.loadImage.size() && sp - image_.loadImage.size() < frame)
    Finding(base + sp, "interrupt frame below the private stack at " + Hex(ss, 4) + ":" + Hex(sp, 4) + ": " +
                           std::to_string(frame) + " bytes of an interrupt's frame below SP pass the reserve's " +
                           std::to_string(StackReserve()) + " bytes");
}

void EmulatedPc::Finding(uint32_t linear, const std::string& what) {
  if (std::find(findingsAt_.begin(), findingsAt_.end(), linear) != findingsAt_.end()) return;
  findingsAt_.push_back(linear);
  Violation(what);
}

}  // namespace gm720::emulated
