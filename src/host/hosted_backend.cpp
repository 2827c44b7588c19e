/*
 * Runs driver calls inside the program against its one simulated PC and reports what that PC and
 * the driver's variables hold afterwards. A call arrives as a far address, is turned into a slot
 * and goes through dispatch_ between BeginDriverCall and EndDriverCall. PC and driver data are
 * global, so two objects of this class would share them; an object itself keeps only the dispatch
 * function and how far the findings have been taken.
 */
#include "host/hosted_backend.h"

#include <algorithm>
#include <cstdio>

#include "frame/driver_init.h"
#include "platform/hosted/image_loader.h"

namespace gm720::host {

namespace {

sim::Machine& pc() { return sim::theMachine; }

std::string Address(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
  return text;
}

CallOutcome Returned(uint16_t ax, uint16_t dx) {
  CallOutcome r;
  r.ax = ax;
  r.dx = dx;
  return r;
}

CallOutcome Refused(std::string why) {
  CallOutcome r;
  r.ok = false;
  r.error = std::move(why);
  return r;
}

}  // namespace

// Both taken marks return to zero with the PC, so the next TakeViolations counts from the start
// and not from a position in the previous session.
void HostedBackend::PowerOn() {
  pc().PowerOn();
  ResetDriverData();
  violationsTaken_ = 0;
  violationCountTaken_ = 0;
}

sim::DosReply HostedBackend::DosAllocate(uint16_t paragraphs, uint16_t owner) {
  return pc().HostAllocate(paragraphs, owner);
}

sim::DosReply HostedBackend::DosFree(uint16_t segment) { return pc().dos.Free(segment); }

std::vector<sim::BlockInfo> HostedBackend::DosBlocks() const {
  std::vector<sim::BlockInfo> blocks;
  pc().dos.Walk(blocks);
  return blocks;
}

std::string HostedBackend::DosStdout() const { return pc().dosStdout; }

// The driver's variables live in the program, not in simulated memory, so a reload has to reset
// them besides laying the image.
void HostedBackend::LoadImage(uint16_t segment) {
  ResetDriverData();
  sim::LayImage(pc(), segment);
}

void HostedBackend::SetBiosMode(uint8_t mode, uint8_t page) {
  platform::IntRegs regs;
  regs.ax = mode;  // AH = 00h
  pc().Interrupt(0x10, regs);
  regs = {};
  // AH = 05h selects the display page: page 1 gives AX = 0501h. It comes after the mode set, which
  // itself goes back to page 0.
  regs.ax = static_cast<uint16_t>(0x0500 | page);
  pc().Interrupt(0x10, regs);
}

void HostedBackend::Plant(const sim::Fault& fault) { pc().Plant(fault); }

uint8_t HostedBackend::Peek(uint32_t linear) const { return pc().Peek(linear); }
void HostedBackend::Poke(uint32_t linear, uint8_t value) { pc().Poke(linear, value); }

// Straight into memory, unless the bytes would run past the top of the megabyte (where
// single Pokes wrap round to 0).
void HostedBackend::PokeBytes(uint32_t linear, const uint8_t* bytes, size_t n) {
  // A run ending exactly at the top still takes the direct copy.
  if (linear + n > sim::Machine::kMemoryBytes) return Backend::PokeBytes(linear, bytes, n);
  std::copy(bytes, bytes + n, pc().Memory() + linear);
}

void HostedBackend::FillBytes(uint32_t linear, uint8_t value, size_t n) {
  if (linear + n > sim::Machine::kMemoryBytes) return Backend::FillBytes(linear, value, n);
  std::fill(pc().Memory() + linear, pc().Memory() + linear + n, value);
}

CallOutcome HostedBackend::DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) {
  pc().BeginDriverCall(writable);
  // Qualified, because the plain name would find this member function.
  const uint16_t resident = gm720::DriverInit(record);
  pc().EndDriverCall();
  return Returned(resident, 0);
}

CallOutcome HostedBackend::CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                                     const std::vector<sim::HostCell>& writable) {
  // An address outside the image's segment gives -1 without a lookup, and is refused before
  // BeginDriverCall so that no call is left open.
  const int slot = entry.segment == pc().imageSegment ? sim::HostedSlotAt(entry.offset) : -1;
  if (slot < 0) return Refused("no entry at " + Address(entry));
  pc().BeginDriverCall(writable);
  const DispatchResult r = dispatch_(slot, pushed.data(), static_cast<int>(pushed.size()));
  // Ended before the status is examined, so a call the dispatcher turns down is closed too.
  pc().EndDriverCall();
  if (r.status != DispatchStatus::Ok) return Refused(DispatchStatusText(r.status));
  return Returned(r.ax, r.dx);
}

NewViolations HostedBackend::TakeViolations() {
  return TakeNewViolations(pc(), violationsTaken_, violationCountTaken_);
}

std::vector<uint8_t> HostedBackend::VideoMemory() const { return BothBanks(pc()); }
bool HostedBackend::TakeWrittenVideo(std::vector<uint16_t>& blocks) const {
  pc().adapter.TakeWritten(blocks);
  return true;
}
const uint8_t* HostedBackend::VideoBank(int bank) const { return pc().adapter.Bank(bank); }

const sim::PortLog& HostedBackend::PortLog() const { return pc().adapter.portLog; }

AdapterSnapshot HostedBackend::Adapter() const { return SnapshotAdapter(pc()); }

BiosSnapshot HostedBackend::Bios() const { return SnapshotBios(pc()); }

DriverState HostedBackend::ReadState() const { return state; }
DriverInfo HostedBackend::ReadInfo() const { return info; }

}  // namespace gm720::host
