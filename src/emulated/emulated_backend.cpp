/*
 * Puts the script runner's backend calls through to one emulated PC. Driver calls go through pc_,
 * whose CallReport is reshaped into a CallOutcome, while DOS, BIOS and memory requests go to the
 * machine inside it. The only state kept here besides the PC is the pair of marks for violations
 * already taken.
 */
#include "emulated/emulated_backend.h"

#include <algorithm>

#include "host/host_memory.h"

namespace gm720::host {

void EmulatedBackend::PowerOn() {
  pc_.PowerOn();
  // Marks left from an earlier run could hide violations of the new one.
  violationsTaken_ = 0;
  violationCountTaken_ = 0;
}

// The image is larger than the hosted stand-in's block; a host gives it what its header asks.
uint16_t EmulatedBackend::ImageBlockParagraphs() const {
  // An image that asks for less still gets kImageBlockParagraphs.
  return std::max(kImageBlockParagraphs, pc_.Image().BlockParagraphs());
}

sim::DosReply EmulatedBackend::DosAllocate(uint16_t paragraphs, uint16_t owner) {
  return pc_.Machine().HostAllocate(paragraphs, owner);
}

sim::DosReply EmulatedBackend::DosFree(uint16_t segment) { return pc_.Machine().dos.Free(segment); }

std::vector<sim::BlockInfo> EmulatedBackend::DosBlocks() const {
  std::vector<sim::BlockInfo> blocks;
  pc_.Machine().dos.Walk(blocks);
  return blocks;
}

std::string EmulatedBackend::DosStdout() const { return pc_.Machine().dosStdout; }

void EmulatedBackend::LoadImage(uint16_t segment) { pc_.LoadImage(segment); }

void EmulatedBackend::SetBiosMode(uint8_t mode, uint8_t page) {
  platform::IntRegs regs;
  regs.ax = mode;  // AH = 00h
  pc_.Machine().Interrupt(0x10, regs);
  // Cleared because the service may have left results in the registers.
  regs = {};
  // AH = 05h selects the display page, so page 1 gives 0x0501. It follows the mode set, which
  // itself returns to page 0.
  regs.ax = static_cast<uint16_t>(0x0500 | page);
  pc_.Machine().Interrupt(0x10, regs);
}

void EmulatedBackend::Plant(const sim::Fault& fault) { pc_.Machine().Plant(fault); }

uint8_t EmulatedBackend::Peek(uint32_t linear) const { return pc_.Machine().Peek(linear); }
void EmulatedBackend::Poke(uint32_t linear, uint8_t value) { pc_.Machine().Poke(linear, value); }

// A failed call also carries its registers and counts, which FarCall fills in before it checks for
// errors.
CallOutcome EmulatedBackend::Outcome(const emulated::CallReport& r) {
  CallOutcome o;
  o.ok = r.ok;
  o.error = r.error;
  o.ax = r.ax;
  o.dx = r.dx;
  o.instructions = r.instructions;
  o.stackUse = r.stackUse;
  return o;
}

// Calls offset 0 of the loaded segment, so LoadImage must have run since the last PowerOn, which
// resets that segment.
CallOutcome EmulatedBackend::DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) {
  return Outcome(pc_.DriverInit(record, writable));
}

CallOutcome EmulatedBackend::CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                                       const std::vector<sim::HostCell>& writable) {
  return Outcome(pc_.FarCall(entry, pushed, writable));
}

NewViolations EmulatedBackend::TakeViolations() {
  return TakeNewViolations(pc_.Machine(), violationsTaken_, violationCountTaken_);
}

// FarCall stores the video window back into its bank before it returns, so the banks include what
// the last call drew.
std::vector<uint8_t> EmulatedBackend::VideoMemory() const { return BothBanks(pc_.Machine()); }
bool EmulatedBackend::TakeWrittenVideo(std::vector<uint16_t>& blocks) const {
  pc_.Machine().adapter.TakeWritten(blocks);
  return true;
}
const uint8_t* EmulatedBackend::VideoBank(int bank) const { return pc_.Machine().adapter.Bank(bank); }

const sim::PortLog& EmulatedBackend::PortLog() const { return pc_.Machine().adapter.portLog; }

AdapterSnapshot EmulatedBackend::Adapter() const { return SnapshotAdapter(pc_.Machine()); }

BiosSnapshot EmulatedBackend::Bios() const { return SnapshotBios(pc_.Machine()); }

DriverState EmulatedBackend::ReadState() const { return pc_.ReadState(); }
DriverInfo EmulatedBackend::ReadInfo() const { return pc_.ReadInfo(); }

std::unique_ptr<Backend> LoadEmulatedBackend(const std::string& path, std::string& error) {
  std::optional<emulated::MzFile> image = emulated::ReadMz(path, error);
  if (!image) return nullptr;
  // The new PC is powered on, but the image enters its memory only with LoadImage.
  return std::make_unique<EmulatedBackend>(std::move(*image));
}

}  // namespace gm720::host
