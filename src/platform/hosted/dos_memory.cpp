/*
 * Keeps a chain of DOS memory blocks inside the simulated memory itself, each block preceded by a
 * one-paragraph header with its signature, owner and size. Format lays the chain out; Allocate,
 * Free and Resize walk it from the first header before changing it, and answer with an error if it
 * is broken. The block lists are rebuilt from memory on each call, so whatever has been written
 * over a header counts at the next one.
 */
#include "platform/hosted/dos_memory.h"

#include <algorithm>

namespace gm720::sim {

uint16_t DosMemory::Word(uint16_t mcb, int at) const {
  // The sum is 32 bits wide because a segment times 16 does not fit in 16.
  const uint32_t base = (uint32_t{mcb} << 4) + static_cast<uint32_t>(at);
  return static_cast<uint16_t>(mem_[base] | (mem_[base + 1] << 8));
}

void DosMemory::SetBlock(uint16_t mcb, uint8_t signature, uint16_t owner, uint16_t paragraphs) {
  uint8_t* p = mem_ + (uint32_t{mcb} << 4);
  p[0] = signature;
  p[1] = static_cast<uint8_t>(owner);
  p[2] = static_cast<uint8_t>(owner >> 8);
  p[3] = static_cast<uint8_t>(paragraphs);
  p[4] = static_cast<uint8_t>(paragraphs >> 8);
}

void DosMemory::Format(uint16_t firstMcb, uint16_t freeStart, uint16_t top) {
  first_ = firstMcb;
  top_ = top;
  // The header takes the paragraph below freeStart: with firstMcb 0x1000, freeStart 0x2000 and top
  // 0xA000 it lies at 0x1FFF, and the blocks hold 0xFFE and 0x8000 paragraphs.
  const uint16_t freeMcb = static_cast<uint16_t>(freeStart - 1);
  SetBlock(firstMcb, 'M', kOwnerDos, static_cast<uint16_t>(freeMcb - firstMcb - 1));
  SetBlock(freeMcb, 'Z', kOwnerFree, static_cast<uint16_t>(top - freeMcb - 1));
}

bool DosMemory::Walk(std::vector<BlockInfo>& blocks) const {
  blocks.clear();
  uint32_t mcb = first_;
  for (;;) {
    if (mcb >= top_) return false;
    const uint8_t sig = Signature(static_cast<uint16_t>(mcb));
    if (sig != 'M' && sig != 'Z') return false;
    const uint16_t size = Word(static_cast<uint16_t>(mcb), 3);
    // Kept in 32 bits so that an oversized block fails the check against top_ instead of wrapping
    // round to a lower header.
    const uint32_t end = mcb + 1 + size;
    if (end > top_) return false;
    blocks.push_back(BlockInfo{static_cast<uint16_t>(mcb + 1), size, Word(static_cast<uint16_t>(mcb), 1)});
    if (sig == 'Z') return end == top_;
    mcb = end;
  }
}

bool DosMemory::Coalesce() {
  std::vector<BlockInfo> blocks;
  if (!Walk(blocks)) return false;
  for (size_t i = 0; i < blocks.size();) {
    size_t j = i + 1;
    if (blocks[i].owner == kOwnerFree) {
      while (j < blocks.size() && blocks[j].owner == kOwnerFree) ++j;
    }
    if (j > i + 1) {
      const uint16_t mcb = static_cast<uint16_t>(blocks[i].segment - 1);
      const BlockInfo& last = blocks[j - 1];
      // The merged block takes the last one's signature, so a 'Z' still ends the chain. Its size
      // gains the headers swallowed: free blocks of 0x100 and 0x50 become one of 0x151.
      const uint8_t sig = Signature(static_cast<uint16_t>(last.segment - 1));
      SetBlock(mcb, sig, kOwnerFree,
               static_cast<uint16_t>(last.segment + last.paragraphs - blocks[i].segment));
    }
    i = j;
  }
  return true;
}

uint16_t DosMemory::FindMcb(uint16_t segment) const {
  std::vector<BlockInfo> blocks;
  Walk(blocks);
  for (const BlockInfo& b : blocks)
    if (b.segment == segment) return static_cast<uint16_t>(segment - 1);
  return 0;
}

uint16_t DosMemory::LargestFree() const {
  std::vector<BlockInfo> blocks;
  Walk(blocks);
  uint16_t largest = 0;
  for (const BlockInfo& b : blocks)
    if (b.owner == kOwnerFree) largest = std::max(largest, b.paragraphs);
  return largest;
}

// Cuts the block at `mcb` to `keep` paragraphs; the rest becomes a free block after it.
void DosMemory::Split(uint16_t mcb, uint16_t keep) {
  const uint8_t sig = Signature(mcb);
  const uint16_t size = Word(mcb, 3);
  const uint16_t owner = Word(mcb, 1);
  SetBlock(mcb, 'M', owner, keep);
  // The new header costs a paragraph, so keep must be below size; cutting 0x100 to 0xFF leaves a
  // free block of 0 paragraphs.
  SetBlock(static_cast<uint16_t>(mcb + 1 + keep), sig, kOwnerFree, static_cast<uint16_t>(size - keep - 1));
}

DosReply DosMemory::Allocate(uint16_t paragraphs, uint16_t owner) {
  if (!Coalesce()) return DosReply{false, kErrorChainDestroyed, 0};
  std::vector<BlockInfo> blocks;
  Walk(blocks);
  uint16_t largest = 0;
  // First fit, lowest block first. A refusal has passed over every free block, so largest is then
  // complete.
  for (const BlockInfo& b : blocks) {
    if (b.owner != kOwnerFree) continue;
    largest = std::max(largest, b.paragraphs);
    // No PC grants this much with DOS below it; a chain formatted lower must not either,
    // since the driver learns the largest free block from this refusal.
    if (b.paragraphs < paragraphs || paragraphs >= kRefusedRequest) continue;
    const uint16_t mcb = static_cast<uint16_t>(b.segment - 1);
    if (b.paragraphs > paragraphs) Split(mcb, paragraphs);
    // The signature is read again because Split may have turned a 'Z' into an 'M'.
    SetBlock(mcb, Signature(mcb), owner, paragraphs);
    return DosReply{true, b.segment, 0};
  }
  return DosReply{false, kErrorNoMemory, largest};
}

DosReply DosMemory::Free(uint16_t segment) {
  std::vector<BlockInfo> blocks;
  if (!Walk(blocks)) return DosReply{false, kErrorChainDestroyed, 0};
  const uint16_t mcb = FindMcb(segment);
  if (mcb == 0) return DosReply{false, kErrorBadBlock, 0};
  SetBlock(mcb, Signature(mcb), kOwnerFree, Word(mcb, 3));
  Coalesce();
  return DosReply{true, segment, 0};
}

DosReply DosMemory::Resize(uint16_t segment, uint16_t paragraphs) {
  std::vector<BlockInfo> blocks;
  if (!Walk(blocks)) return DosReply{false, kErrorChainDestroyed, 0};
  const uint16_t mcb = FindMcb(segment);
  if (mcb == 0) return DosReply{false, kErrorBadBlock, 0};
  uint16_t size = Word(mcb, 3);
  if (paragraphs > size && Signature(mcb) == 'M') {
    // Growing takes the free block that follows, if there is one; when that is still too
    // little, DOS keeps the block as large as it could make it and refuses all the same.
    const uint16_t next = static_cast<uint16_t>(mcb + 1 + size);
    if (Word(next, 1) == kOwnerFree) {
      // The neighbour's header joins the block too: 0x10 followed by a free 0x20 gives 0x31. A
      // request for 0x40 is then refused with 0x31, while one for 0x18 splits off a free 0x18.
      size = static_cast<uint16_t>(size + 1 + Word(next, 3));
      SetBlock(mcb, Signature(next), Word(mcb, 1), size);
    }
  }
  if (paragraphs > size) return DosReply{false, kErrorNoMemory, size};
  if (paragraphs < size) Split(mcb, paragraphs);
  Coalesce();
  return DosReply{true, segment, 0};
}

}  // namespace gm720::sim
