#pragma once
// The real-mode image in the emulated PC, as a backend of the call-script runner
// (`gm720 run --image FILE`). Each call's outcome carries the instructions the image ran.
#include <memory>
#include <string>

#include "emulated/emulated_pc.h"
#include "host/backend.h"

namespace gm720::host {

class EmulatedBackend : public Backend {
 public:
  explicit EmulatedBackend(emulated::MzFile image, emulated::Strictness strictness = {})
      : pc_(std::move(image), 0x6D720, strictness) {}

  emulated::EmulatedPc& Pc() { return pc_; }

  void PowerOn() override;
  uint16_t ImageBlockParagraphs() const override;
  sim::DosReply DosAllocate(uint16_t paragraphs, uint16_t owner) override;
  sim::DosReply DosFree(uint16_t segment) override;
  std::vector<sim::BlockInfo> DosBlocks() const override;
  std::string DosStdout() const override;
  void LoadImage(uint16_t segment) override;
  void SetBiosMode(uint8_t mode, uint8_t page) override;
  void Plant(const sim::Fault& fault) override;
  uint8_t Peek(uint32_t linear) const override;
  void Poke(uint32_t linear, uint8_t value) override;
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
  static CallOutcome Outcome(const emulated::CallReport& r);

  emulated::EmulatedPc pc_;
  size_t violationsTaken_ = 0;
  uint64_t violationCountTaken_ = 0;
};

// The MZ file at `path` in a fresh emulated PC, or null with `error` saying why: what
// `gm720 run --image FILE` runs on.
std::unique_ptr<Backend> LoadEmulatedBackend(const std::string& path, std::string& error);

}  // namespace gm720::host
