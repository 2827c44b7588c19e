#pragma once
// Two builds of the driver side by side, call for call: the hosted driver on the simulated
// PC and the image in the emulated PC, as one backend of the call-script runner. Whatever
// the runner does (blocks, directives, data, far calls) is done on both, and after each of
// the driver's calls everything the host can see is compared: both banks of video memory,
// the ScratchBuffer, every out cell, the call's result, the port log, text memory, DOS's
// chain of blocks and its output, the video BIOS state, the DriverInfo and the DriverState.
// A difference makes the call fail, so the run stops there with the difference as its error.
//
// What the runner reads back comes from the hosted PC (the same as the image's once the
// comparison has passed); instruction counts come from the image.
#include <cstdint>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/call_sequences.h"
#include "host/script.h"

namespace gm720::host {

class TwinBackend : public Backend {
 public:
  // `hosted` and `image` must be different PCs.
  TwinBackend(Backend& hosted, Backend& image) : a_(hosted), b_(image) {}

  void PowerOn() override;
  uint16_t ImageBlockParagraphs() const override;
  sim::DosReply DosAllocate(uint16_t paragraphs, uint16_t owner) override;
  sim::DosReply DosFree(uint16_t segment) override;
  std::vector<sim::BlockInfo> DosBlocks() const override { return a_.DosBlocks(); }
  std::string DosStdout() const override { return a_.DosStdout(); }
  void LoadImage(uint16_t segment) override;
  void SetBiosMode(uint8_t mode, uint8_t page) override;
  void Plant(const sim::Fault& fault) override;
  uint8_t Peek(uint32_t linear) const override { return a_.Peek(linear); }
  void Poke(uint32_t linear, uint8_t value) override;
  void PokeBytes(uint32_t linear, const uint8_t* bytes, size_t n) override;
  void FillBytes(uint32_t linear, uint8_t value, size_t n) override;
  CallOutcome DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) override;
  CallOutcome CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                        const std::vector<sim::HostCell>& writable) override;
  // Both PCs' findings, each text marked "hosted: " or "image: ".
  NewViolations TakeViolations() override;
  std::vector<uint8_t> VideoMemory() const override { return a_.VideoMemory(); }
  const sim::PortLog& PortLog() const override { return a_.PortLog(); }
  AdapterSnapshot Adapter() const override { return a_.Adapter(); }
  BiosSnapshot Bios() const override { return a_.Bios(); }
  DriverState ReadState() const override { return a_.ReadState(); }
  DriverInfo ReadInfo() const override { return a_.ReadInfo(); }

 private:
  // The first thing the two PCs show differently after a call, or "".
  std::string Difference(ResultKind result, const CallOutcome& x, const CallOutcome& y,
                         const std::vector<sim::HostCell>& outCells);
  CallOutcome Compared(ResultKind result, const CallOutcome& x, const CallOutcome& y,
                       const std::vector<sim::HostCell>& outCells);

  Backend& a_;
  Backend& b_;
  uint16_t imageSegment_ = 0;
  uint64_t portsCompared_ = 0;
};

// Seeds first .. first + count - 1, each sequence run on both builds through the runner,
// up to the first sequence that fails: a difference, or any finding of either PC.
struct SequenceRun {
  bool passed = true;
  uint32_t seed = 0;    // the failing sequence's
  std::string failure;  // "FILE:LINE: ..." of the difference or the first finding
  std::string script;   // the failing sequence up to that call, as a call script
  uint64_t sequences = 0, calls = 0;
  uint64_t instructions = 0;  // executed by the image over all calls
};

SequenceRun CompareSequences(Backend& hosted, Backend& image, uint32_t first, uint32_t count,
                             const SequenceOptions& options);

}  // namespace gm720::host
