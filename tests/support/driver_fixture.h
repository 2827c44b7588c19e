#pragma once
// A freshly loaded driver in a freshly powered-on simulated PC: the host's data block, the
// image block laid out as a host loads it, and DriverInit done with the quiet signature.
// Calls go through the dispatcher by entry name, with the host's pushed words.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "adapter/frame_buffer.h"
#include "entries/dispatch.h"
#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "platform/hosted/image_loader.h"
#include "platform/hosted/machine.h"
#include "state/driver_state.h"

namespace gm720::testing {

class DriverFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kHostParagraphs = 0x100;
  static constexpr uint16_t kImageParagraphs = 0x600;

  sim::Machine& pc = sim::theMachine;
  uint16_t hostSegment = 0;
  uint16_t imageSegment = 0;

  void SetUp() override { Boot(); }

  void TearDown() override { EXPECT_TRUE(pc.violations.empty()) << Violations(); }

  void Boot(const sim::MachineOptions& options = {}) {
    pc.PowerOn(options);
    ResetDriverData();
    hostSegment = pc.HostAllocate(kHostParagraphs, sim::kOwnerHost).ax;
    imageSegment = pc.HostAllocate(kImageParagraphs, sim::kOwnerImage).ax;
    sim::LayImage(pc, imageSegment);
    Init(kSignatureQuiet);
  }

  // The LoadRecord lies at the start of the host block.
  FarPtr LoadRecord() const { return FarPtr{0x0000, hostSegment}; }

  uint16_t Init(uint16_t signature, uint16_t offset8 = 0xCCCC) {
    const uint32_t rec = Linear(LoadRecord());
    for (int i = 0; i < 6; ++i) pc.PokeWord(rec + 2 * i, 0xCCCC);
    pc.PokeWord(rec + 6, signature);
    pc.PokeWord(rec + 8, offset8);
    pc.BeginDriverCall({sim::HostCell{rec, 10}});
    const uint16_t r = DriverInit(LoadRecord());
    pc.EndDriverCall();
    return r;
  }

  // Host cells for out arguments: cell i is 16 bytes at offset 0x100 + 16 i of the host block,
  // filled with 0xCC so that an unwritten cell shows.
  FarPtr Cell(int i) {
    const FarPtr p{static_cast<uint16_t>(0x100 + 16 * i), hostSegment};
    for (int k = 0; k < 16; ++k) pc.Poke(Linear(p) + k, 0xCC);
    return p;
  }
  uint8_t CellByte(FarPtr p) const { return pc.Peek(Linear(p)); }
  uint16_t CellWord(FarPtr p) const { return pc.PeekWord(Linear(p)); }

  static uint32_t Linear(FarPtr p) { return sim::Machine::Linear(p.segment, p.offset); }

  // Calls an entry with the words the host pushes (a far pointer as segment, then offset);
  // `writable` are the host cells it may write.
  DispatchResult Call(const char* name, std::initializer_list<uint16_t> pushed = {},
                      std::vector<FarPtr> writable = {}) {
    const int slot = FindEntry(name);
    EXPECT_GE(slot, 0) << name;
    std::vector<sim::HostCell> cells;
    for (const FarPtr& p : writable) cells.push_back(sim::HostCell{Linear(p), 16});
    const std::vector<uint16_t> words(pushed);
    pc.BeginDriverCall(cells);
    const DispatchResult r = Dispatch(slot, words.data(), static_cast<int>(words.size()));
    pc.EndDriverCall();
    EXPECT_EQ(r.status, DispatchStatus::Ok) << name << ": " << DispatchStatusText(r.status);
    return r;
  }

  // OpenGraphics(out, maxZoom, out) with fresh cells; returns the status byte.
  uint8_t Open(uint16_t maxZoom = 4) { return Buffers("OpenGraphics", maxZoom); }
  uint8_t Allocate(uint16_t maxZoom) { return Buffers("AllocateBuffers", maxZoom); }

  uint8_t Buffers(const char* entry, uint16_t maxZoom) {
    scratchOut = Cell(0);
    statusOut = Cell(1);
    Call(entry, {scratchOut.segment, scratchOut.offset, maxZoom, statusOut.segment, statusOut.offset},
         {scratchOut, statusOut});
    return CellByte(statusOut);
  }

  FarPtr scratchOut, statusOut;

  // The pixel value 0..3 at (x, y), read from the banks as the display decodes them.
  int Pixel(int x, int y) const {
    const uint8_t* bank = pc.adapter.Bank((y & 2) ? 1 : 0);
    const uint8_t byte = bank[RowTable.start[y] + (x >> 2)];
    return (byte >> (6 - 2 * (x & 3))) & 3;
  }

  std::string Violations() const {
    std::string all;
    for (const std::string& v : pc.violations) all += v + "\n";
    return all;
  }
};

}  // namespace gm720::testing
