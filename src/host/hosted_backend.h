#pragma once
// The hosted driver over the simulated PC (sim::theMachine). Entries are reached as a host
// reaches them: the far address read from the EntryTable is mapped back to its slot
// (sim::HostedSlotAt), and the slot is called through the dispatcher with the pushed words.
#include "entries/dispatch.h"
#include "host/backend.h"

namespace gm720::host {

class HostedBackend : public Backend {
 public:
  using DispatchFunction = DispatchResult (*)(int slot, const uint16_t* pushed, int wordCount);

  // `dispatch` stands in for the dispatcher, so that tests can offer a driver that
  // misbehaves or refuses a call, whatever the real table holds.
  explicit HostedBackend(DispatchFunction dispatch = &Dispatch) : dispatch_(dispatch) {}

  void PowerOn() override;
  sim::DosReply DosAllocate(uint16_t paragraphs, uint16_t owner) override;
  sim::DosReply DosFree(uint16_t segment) override;
  std::vector<sim::BlockInfo> DosBlocks() const override;
  std::string DosStdout() const override;
  void LoadImage(uint16_t segment) override;
  void SetBiosMode(uint8_t mode, uint8_t page) override;
  void Plant(const sim::Fault& fault) override;
  uint8_t Peek(uint32_t linear) const override;
  void Poke(uint32_t linear, uint8_t value) override;
  void PokeBytes(uint32_t linear, const uint8_t* bytes, size_t n) override;
  void FillBytes(uint32_t linear, uint8_t value, size_t n) override;
  CallOutcome DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) override;
  CallOutcome CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                        const std::vector<sim::HostCell>& writable) override;
  NewViolations TakeViolations() override;
  std::vector<uint8_t> VideoMemory() const override;
  bool TakeWrittenVideo(std::vector<uint16_t>& blocks) const override;
  const uint8_t* VideoBank(int bank) const override;
  const sim::PortLog& PortLog() const override;
  AdapterSnapshot Adapter() const override;
  BiosSnapshot Bios() const override;
  DriverState ReadState() const override;
  DriverInfo ReadInfo() const override;

 private:
  DispatchFunction dispatch_;
  size_t violationsTaken_ = 0;
  uint64_t violationCountTaken_ = 0;
};

}  // namespace gm720::host
