#pragma once
// DOS's memory control blocks, kept where DOS keeps them: in conventional memory, one
// paragraph before each block ('M', or 'Z' for the last; owner word; size word in
// paragraphs). Allocation is first fit and splits the block it takes; neighbouring free
// blocks are merged, as DOS merges them while it walks the chain.
#include <cstdint>
#include <vector>

namespace gm720::sim {

// Owner words of the simulated machine's blocks.
enum Owner : uint16_t {
  kOwnerFree = 0x0000,
  kOwnerDos = 0x0008,
  kOwnerHost = 0x0100,
  kOwnerImage = 0x0200,
  kOwnerDriver = 0x0300,
};

// DOS error codes the memory functions return.
enum DosError : uint16_t {
  kErrorChainDestroyed = 7,
  kErrorNoMemory = 8,
  kErrorBadBlock = 9,
};

// Requests of this many paragraphs or more are always refused.
inline constexpr uint16_t kRefusedRequest = 0xFF00;

struct BlockInfo {
  uint16_t segment;  // the block's own segment; its control block is the paragraph before
  uint16_t paragraphs;
  uint16_t owner;
};

struct DosReply {
  bool ok;
  uint16_t ax;  // segment, or the error code
  uint16_t bx;  // largest free block (or largest possible size) when refused for space
};

class DosMemory {
 public:
  explicit DosMemory(uint8_t* memory) : mem_(memory) {}

  // One DOS-owned block from `firstMcb` up to `freeStart`, then one free block up to `top`.
  void Format(uint16_t firstMcb, uint16_t freeStart, uint16_t top);

  DosReply Allocate(uint16_t paragraphs, uint16_t owner);  // 48h
  DosReply Free(uint16_t segment);                         // 49h
  DosReply Resize(uint16_t segment, uint16_t paragraphs);  // 4Ah

  // The chain in memory order; false when it is damaged.
  bool Walk(std::vector<BlockInfo>& blocks) const;
  uint16_t LargestFree() const;
  uint16_t Top() const { return top_; }

 private:
  uint8_t Signature(uint16_t mcb) const { return mem_[uint32_t{mcb} << 4]; }
  uint16_t Word(uint16_t mcb, int at) const;
  void SetBlock(uint16_t mcb, uint8_t signature, uint16_t owner, uint16_t paragraphs);
  // Merges each run of neighbouring free blocks; false when the chain is damaged.
  bool Coalesce();
  // The control block of the block at `segment`, or 0 when there is none.
  uint16_t FindMcb(uint16_t segment) const;
  void Split(uint16_t mcb, uint16_t keep);

  uint8_t* mem_;
  uint16_t first_ = 0;
  uint16_t top_ = 0;
};

}  // namespace gm720::sim
