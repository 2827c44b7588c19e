#pragma once
// The platform functions of the real-mode image (g++ -m16, a 386 or later).
//
// The compiled code runs with CS = DS = ES = SS = the image segment, the direction flag
// clear and the upper half of ESP zero; the entry thunks set that up. They also load GS with
// the video window's segment (A000), so the pixel paths never reload a segment register;
// host memory goes through FS, loaded for each access. Every string instruction here names
// 16-bit registers, so that offsets and counts wrap at 64 KB exactly as the hosted build's
// uint16_t arithmetic does; ES is pushed and popped around those that need it elsewhere.
#include <cstdint>

#include "platform/platform_types.h"

namespace gm720::platform {

namespace dos {

inline void LoadFs(uint16_t segment) { asm volatile("movw %w0, %%fs" : : "r"(segment)); }

}  // namespace dos

inline uint8_t FarRead8(FarPtr p) {
  dos::LoadFs(p.segment);
  uint8_t v;
  asm volatile("movb %%fs:(%w1), %0" : "=q"(v) : "b"(p.offset));
  return v;
}

// A word at offset 0xFFFF would run past the segment (a fault on a real CPU); the hosted
// build takes its second byte from offset 0, and so does this.
[[gnu::always_inline]] inline uint16_t FarRead16(FarPtr p) {
  if (p.offset == 0xFFFF) return static_cast<uint16_t>(FarRead8(p) | (FarRead8(FarPtr{0, p.segment}) << 8));
  dos::LoadFs(p.segment);
  uint16_t v;
  asm volatile("movw %%fs:(%w1), %w0" : "=r"(v) : "b"(p.offset));
  return v;
}

inline void FarWrite8(FarPtr p, uint8_t v) {
  dos::LoadFs(p.segment);
  asm volatile("movb %1, %%fs:(%w0)" : : "b"(p.offset), "q"(v));
}

[[gnu::always_inline]] inline void FarWrite16(FarPtr p, uint16_t v) {
  if (p.offset == 0xFFFF) {
    FarWrite8(p, static_cast<uint8_t>(v));
    FarWrite8(FarPtr{0, p.segment}, static_cast<uint8_t>(v >> 8));
    return;
  }
  dos::LoadFs(p.segment);
  asm volatile("movw %w1, %%fs:(%w0)" : : "b"(p.offset), "r"(v));
}

inline void FarFill16(FarPtr p, uint16_t words, uint16_t v) {
  if (p.offset & 1) {  // an odd start would put a word across the segment's end
    for (uint16_t i = 0; i < words; ++i) FarWrite16(FarAdd(p, static_cast<uint16_t>(2 * i)), v);
    return;
  }
  uint16_t di = p.offset, cx = words;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep stosw %%ax, %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "a"(v), "b"(p.segment));
}

// Doublewords that start at a multiple of four never cross the segment's end; any other
// start goes a word at a time.
inline void FarFill32(FarPtr p, uint16_t pairs, uint32_t v) {
  if (p.offset & 3) {
    for (uint16_t i = 0; i < pairs; ++i) {
      const FarPtr at = FarAdd(p, static_cast<uint16_t>(4 * i));
      FarWrite16(at, static_cast<uint16_t>(v));
      FarWrite16(FarAdd(at, 2), static_cast<uint16_t>(v >> 16));
    }
    return;
  }
  uint16_t di = p.offset, cx = pairs;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep stosl %%eax, %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "a"(v), "r"(p.segment));
}

inline FarView::FarView(uint16_t s) : segment(s) { dos::LoadFs(s); }

[[gnu::always_inline]] inline uint16_t FarView::Read16(uint16_t offset) const {
  uint16_t v;
  asm volatile("movw %%fs:(%w1), %w0" : "=r"(v) : "b"(offset));
  return v;
}

[[gnu::always_inline]] inline void FarView::Widen16(uint16_t offset, int16_t lo, int16_t hi) const {
  asm volatile(
      "cmpw %w1, %%fs:(%w0)\n\t"
      "jle 1f\n\t"
      "movw %w1, %%fs:(%w0)\n"
      "1:\n\t"
      "cmpw %w2, %%fs:2(%w0)\n\t"
      "jge 2f\n\t"
      "movw %w2, %%fs:2(%w0)\n"
      "2:"
      :
      : "b"(offset), "r"(lo), "r"(hi)
      : "cc");
}

// Both words in one go, through FS loaded once; a word at offset 0xFFFF goes as FarRead16 and
// FarWrite16 take it.
[[gnu::always_inline]] inline void FarWiden16(FarPtr p, int16_t lo, int16_t hi) {
  if (p.offset == 0xFFFF || p.offset == 0xFFFD) {
    if (lo < static_cast<int16_t>(FarRead16(p))) FarWrite16(p, static_cast<uint16_t>(lo));
    const FarPtr high = FarAdd(p, 2);
    if (hi > static_cast<int16_t>(FarRead16(high))) FarWrite16(high, static_cast<uint16_t>(hi));
    return;
  }
  FarView(p.segment).Widen16(p.offset, lo, hi);
}

// The copy's entry at BX + SI, the 16-bit sum the hosted build's offset + apart gives.
[[gnu::always_inline]] inline void FarView::Widen16Pair(uint16_t offset, uint16_t apart, int16_t lo, int16_t hi,
                                                        int16_t moved) const {
  asm volatile(
      "cmpw %w0, %%fs:(%%bx)\n\t"
      "jle 1f\n\t"
      "movw %w0, %%fs:(%%bx)\n"
      "1:\n\t"
      "cmpw %w1, %%fs:2(%%bx)\n\t"
      "jge 2f\n\t"
      "movw %w1, %%fs:2(%%bx)\n"
      "2:\n\t"
      "addw %w4, %w0\n\t"
      "addw %w4, %w1\n\t"
      "cmpw %w0, %%fs:(%%bx,%%si)\n\t"
      "jle 3f\n\t"
      "movw %w0, %%fs:(%%bx,%%si)\n"
      "3:\n\t"
      "cmpw %w1, %%fs:2(%%bx,%%si)\n\t"
      "jge 4f\n\t"
      "movw %w1, %%fs:2(%%bx,%%si)\n"
      "4:"
      : "+r"(lo), "+r"(hi)
      : "b"(offset), "S"(apart), "rm"(moved)
      : "cc");
}

inline uint8_t VideoRead(uint16_t offset) {
  uint8_t v;
  asm volatile("movb %%gs:(%w1), %0" : "=q"(v) : "b"(offset));
  return v;
}

inline void VideoWrite(uint16_t offset, uint8_t v) {
  asm volatile("movb %1, %%gs:(%w0)" : : "b"(offset), "q"(v));
}

inline void VideoOr8(uint16_t offset, uint8_t bits) {
  asm volatile("orb %1, %%gs:(%w0)" : : "b"(offset), "q"(bits) : "cc");
}

inline void VideoXor8(uint16_t offset, uint8_t bits) {
  asm volatile("xorb %1, %%gs:(%w0)" : : "b"(offset), "q"(bits) : "cc");
}

// Whole bytes go as doubleword stores (on the adapter's bus as cheap as word stores): a byte
// and a word first as needed to reach a multiple of four, so that no store crosses the end of
// the window, then the doublewords, then a word and a byte for what is left.
inline void VideoFill(uint16_t offset, uint16_t count, uint8_t v) {
  if (count == 0) return;
  uint16_t rest;
  asm volatile(
      "pushw %%es\n\t"
      "pushw %%gs\n\t"
      "popw %%es\n\t"
      "testw $1, %%di\n\t"
      "jz 1f\n\t"
      "stosb %%al, %%es:(%%di)\n\t"
      "decw %%cx\n\t"
      "jz 4f\n"
      "1:\n\t"
      "testw $2, %%di\n\t"
      "jz 2f\n\t"
      "cmpw $2, %%cx\n\t"
      "jb 3f\n\t"
      "stosw %%ax, %%es:(%%di)\n\t"
      "subw $2, %%cx\n"
      "2:\n\t"
      "movw %%cx, %%dx\n\t"
      "shrw $2, %%cx\n\t"
      "rep stosl %%eax, %%es:(%%di)\n\t"
      "movw %%dx, %%cx\n"
      "3:\n\t"
      "testb $2, %%cl\n\t"
      "jz 5f\n\t"
      "stosw %%ax, %%es:(%%di)\n"
      "5:\n\t"
      "testb $1, %%cl\n\t"
      "jz 4f\n\t"
      "stosb %%al, %%es:(%%di)\n"
      "4:\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(count), "=&d"(rest)
      : "a"(uint32_t{v} * 0x01010101u)
      : "cc");
}

// Read-modify-write runs, a doubleword at a time and two doublewords a pass (five
// instructions for eight bytes): an odd byte and an odd word to reach a doubleword boundary
// (rows start on one), the pairs, then what is left as a doubleword, a word and a byte. Runs
// shorter than four bytes, the middles of most span rows, go a byte at a time.
// clang-format off
#define GM720_COMBINE_RUN(op)                       \
  asm volatile(                                     \
      "cmpw $4, %%cx\n\t"                           \
      "jae 0f\n"                                    \
      "6:\n\t"                                      \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      "incw %%di\n\t"                               \
      "decw %%cx\n\t"                               \
      "jnz 6b\n\t"                                  \
      "jmp 5f\n"                                    \
      "0:\n\t"                                      \
      "testw $1, %%di\n\t"                          \
      "jz 1f\n\t"                                   \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      "incw %%di\n\t"                               \
      "decw %%cx\n"                                 \
      "1:\n\t"                                      \
      "testw $2, %%di\n\t"                          \
      "jz 2f\n\t"                                   \
      op "w %%ax, %%gs:(%%di)\n\t"                  \
      "addw $2, %%di\n\t"                           \
      "subw $2, %%cx\n"                             \
      "2:\n\t"                                      \
      "movw %%cx, %%dx\n\t"                         \
      "shrw $3, %%cx\n\t"                           \
      "jz 4f\n"                                     \
      "3:\n\t"                                      \
      op "l %%eax, %%gs:(%%di)\n\t"                 \
      op "l %%eax, %%gs:4(%%di)\n\t"                \
      "addw $8, %%di\n\t"                           \
      "decw %%cx\n\t"                               \
      "jnz 3b\n"                                    \
      "4:\n\t"                                      \
      "testb $4, %%dl\n\t"                          \
      "jz 7f\n\t"                                   \
      op "l %%eax, %%gs:(%%di)\n\t"                 \
      "addw $4, %%di\n"                             \
      "7:\n\t"                                      \
      "testb $2, %%dl\n\t"                          \
      "jz 8f\n\t"                                   \
      op "w %%ax, %%gs:(%%di)\n\t"                  \
      "addw $2, %%di\n"                             \
      "8:\n\t"                                      \
      "testb $1, %%dl\n\t"                          \
      "jz 5f\n\t"                                   \
      op "b %%al, %%gs:(%%di)\n"                    \
      "5:"                                          \
      : "+D"(offset), "+c"(count), "=&d"(rest)      \
      : "a"(pattern * 0x01010101u)                  \
      : "cc")
// clang-format on

[[gnu::always_inline]] inline void VideoOrRun(uint16_t offset, uint16_t count, uint8_t pattern) {
  if (count == 0) return;
  uint16_t rest;
  GM720_COMBINE_RUN("or");
}

[[gnu::always_inline]] inline void VideoXorRun(uint16_t offset, uint16_t count, uint8_t pattern) {
  if (count == 0) return;
  uint16_t rest;
  GM720_COMBINE_RUN("xor");
}

#undef GM720_COMBINE_RUN

// The rows of a span fill in one loop, everything it reads each row in a register or on a
// frame of its own: ESI the entry's offset, EBP the row, DX the bank register's port, and at
// ESP the masks (0 and 4), the pattern (8), shift (10), yEnd (12), the bank last written
// (14), the saved EBP (16) and the cut (20 and 22). A run's byte count and x2's position in
// its byte come from one subtraction, x2 - (x1 & ~3); runs of up to six bytes, most rows of
// a span fill, go straight to their own stores through a table, longer ones an odd byte and
// then words.
// clang-format off
#define GM720_ROW_RUNS(op, cutRun)                  \
  asm volatile(                                     \
      "pushl %[cut]\n\t"                            \
      "pushl %%ebp\n\t"                             \
      "pushl %%edi\n\t"                             \
      "pushl %%ecx\n\t"                             \
      "pushl %%edx\n\t"                             \
      "pushl %%eax\n\t"                             \
      "movl %%ebx, %%ebp\n\t"                       \
      "movw %[port], %%dx\n"                        \
      "1:\n\t"                                      \
      "movw %%fs:(%%esi), %%bx\n\t"                 \
      "movzwl %%fs:2(%%esi), %%ecx\n\t"             \
      cutRun                                        \
      "cmpw %%cx, %%bx\n\t"                         \
      "jg 8f\n\t"                                   \
      "addw 10(%%esp), %%bx\n\t"                    \
      "addw 10(%%esp), %%cx\n\t"                    \
      "movl %%ebp, %%eax\n\t"                       \
      "andl $3, %%eax\n\t"                          \
      "movb %c[banks](%%eax), %%al\n\t"             \
      "outb %%al, %%dx\n\t"                         \
      "movb %%al, 14(%%esp)\n\t"                    \
      "movw %c[rows](%%ebp,%%ebp), %%di\n\t"        \
      "movw %%bx, %%ax\n\t"                         \
      "andw $0xFFFC, %%ax\n\t"                      \
      "subw %%ax, %%cx\n\t"                         \
      "shrw $2, %%ax\n\t"                           \
      "addw %%ax, %%di\n\t"                         \
      "andl $3, %%ebx\n\t"                          \
      "movb (%%esp,%%ebx), %%al\n\t"                \
      "movl %%ecx, %%ebx\n\t"                       \
      "andl $3, %%ebx\n\t"                          \
      "movb 4(%%esp,%%ebx), %%ah\n\t"               \
      "movw 8(%%esp), %%bx\n\t"                     \
      "shrw $2, %%cx\n\t"                           \
      "cmpw $5, %%cx\n\t"                           \
      "ja 7f\n\t"                                   \
      "jmp *10f(,%%ecx,2)\n"                        \
      "10:\n\t"                                     \
      ".word 20f, 21f, 22f, 23f, 24f, 25f\n"        \
      "20:\n\t"                                     \
      "andb %%ah, %%al\n\t"                         \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      "jmp 8f\n"                                    \
      "21:\n\t"                                     \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      op "b %%ah, %%gs:1(%%di)\n\t"                 \
      "jmp 8f\n"                                    \
      "22:\n\t"                                     \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      op "b %%bl, %%gs:1(%%di)\n\t"                 \
      op "b %%ah, %%gs:2(%%di)\n\t"                 \
      "jmp 8f\n"                                    \
      "23:\n\t"                                     \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      op "w %%bx, %%gs:1(%%di)\n\t"                 \
      op "b %%ah, %%gs:3(%%di)\n\t"                 \
      "jmp 8f\n"                                    \
      "24:\n\t"                                     \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      op "w %%bx, %%gs:1(%%di)\n\t"                 \
      op "b %%bl, %%gs:3(%%di)\n\t"                 \
      op "b %%ah, %%gs:4(%%di)\n\t"                 \
      "jmp 8f\n"                                    \
      "25:\n\t"                                     \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      op "w %%bx, %%gs:1(%%di)\n\t"                 \
      op "w %%bx, %%gs:3(%%di)\n\t"                 \
      op "b %%ah, %%gs:5(%%di)\n\t"                 \
      "jmp 8f\n"                                    \
      "7:\n\t"                                      \
      op "b %%al, %%gs:(%%di)\n\t"                  \
      "incw %%di\n\t"                               \
      "decw %%cx\n\t"                               \
      "shrw $1, %%cx\n\t"                           \
      "jnc 5f\n\t"                                  \
      op "b %%bl, %%gs:(%%di)\n\t"                  \
      "incw %%di\n"                                 \
      "5:\n\t"                                      \
      op "w %%bx, %%gs:(%%di)\n\t"                  \
      "addw $2, %%di\n\t"                           \
      "loopw 5b\n\t"                                \
      op "b %%ah, %%gs:(%%di)\n"                    \
      "8:\n\t"                                      \
      "addw $4, %%si\n\t"                           \
      "incw %%bp\n\t"                               \
      "cmpw 12(%%esp), %%bp\n\t"                    \
      "jne 1b\n\t"                                  \
      "movzbl 14(%%esp), %%eax\n\t"                 \
      "addl $16, %%esp\n\t"                         \
      "popl %%ebp\n\t"                              \
      "addl $4, %%esp"                              \
      : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+S"(esi), "+D"(edi) \
      : [cut] "m"(cutWords), [port] "i"(Port::BankRegister), [rows] "i"(rowStarts), [banks] "i"(banks) \
      : "cc", "memory")

// The cut: x1 raised to left, x2 lowered to right.
#define GM720_CUT_RUN                               \
      "cmpw 20(%%esp), %%bx\n\t"                    \
      "jge 2f\n\t"                                  \
      "movw 20(%%esp), %%bx\n"                      \
      "2:\n\t"                                      \
      "cmpw 22(%%esp), %%cx\n\t"                    \
      "jle 3f\n\t"                                  \
      "movw 22(%%esp), %%cx\n"                      \
      "3:\n\t"
// clang-format on

namespace dos {

// The loop's registers at its start, as GM720_ROW_RUNS pushes and loads them.
struct RowRunsRegisters {
  explicit RowRunsRegisters(const RowRuns& runs) {
    __builtin_memcpy(&eax, runs.masks.left, 4);
    __builtin_memcpy(&edx, runs.masks.right, 4);
    ecx = runs.masks.pattern | uint32_t{static_cast<uint16_t>(runs.shift)} << 16;
    edi = runs.yEnd;  // the bank last written above it: none yet
    esi = runs.at;
    ebx = runs.y;
    cutWords = static_cast<uint16_t>(runs.left) | uint32_t{static_cast<uint16_t>(runs.right)} << 16;
  }
  uint32_t eax, ebx, ecx, edx, esi, edi, cutWords;
};

}  // namespace dos

[[gnu::always_inline]] inline uint8_t VideoOrRowRuns(uint16_t segment, const RowRuns& runs, bool cut,
                                                     const uint16_t* rowStarts, const uint8_t* banks) {
  dos::LoadFs(segment);
  dos::RowRunsRegisters r(runs);
  uint32_t eax = r.eax, ebx = r.ebx, ecx = r.ecx, edx = r.edx, esi = r.esi, edi = r.edi, cutWords = r.cutWords;
  if (cut) GM720_ROW_RUNS("or", GM720_CUT_RUN);
  else GM720_ROW_RUNS("or", "");
  return static_cast<uint8_t>(eax);
}

[[gnu::always_inline]] inline uint8_t VideoXorRowRuns(uint16_t segment, const RowRuns& runs, bool cut,
                                                      const uint16_t* rowStarts, const uint8_t* banks) {
  dos::LoadFs(segment);
  dos::RowRunsRegisters r(runs);
  uint32_t eax = r.eax, ebx = r.ebx, ecx = r.ecx, edx = r.edx, esi = r.esi, edi = r.edi, cutWords = r.cutWords;
  if (cut) GM720_ROW_RUNS("xor", GM720_CUT_RUN);
  else GM720_ROW_RUNS("xor", "");
  return static_cast<uint8_t>(eax);
}

#undef GM720_CUT_RUN
#undef GM720_ROW_RUNS

inline void VideoToFar(FarPtr dst, uint16_t offset, uint16_t count) {
  uint16_t di = dst.offset;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep movsb %%gs:(%%si), %%es:(%%di)\n\t"
      "popw %%es"
      : "+S"(offset), "+D"(di), "+c"(count)
      : "b"(dst.segment));
}

inline void FarToVideo(uint16_t offset, FarPtr src, uint16_t count) {
  dos::LoadFs(src.segment);
  uint16_t si = src.offset;
  asm volatile(
      "pushw %%es\n\t"
      "pushw %%gs\n\t"
      "popw %%es\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
      "popw %%es"
      : "+S"(si), "+D"(offset), "+c"(count));
}

// The mode set's clear of a bank, 32,768 word stores.
inline void VideoClearWindow() {
  uint16_t di = 0, cx = 0x8000;
  asm volatile(
      "pushw %%es\n\t"
      "pushw %%gs\n\t"
      "popw %%es\n\t"
      "rep stosw %%ax, %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "a"(uint16_t{0}));
}

inline void PortWrite(Port port, uint8_t v) {
  asm volatile("outb %b0, %w1" : : "a"(v), "d"(static_cast<uint16_t>(port)));
}

inline uint8_t PortRead(Port port) {
  uint8_t v;
  asm volatile("inb %w1, %b0" : "=a"(v) : "d"(static_cast<uint16_t>(port)));
  return v;
}

// DS and ES come from the record; BP is kept, since some video BIOSes lose it. GS is loaded
// again afterwards in case the service changed it. Neither DOS nor the BIOS promises the
// direction flag or the upper half of ESP (option ROMs with 32-bit code among them), and the
// compiled code relies on both: they are put right at once, before anything uses the stack.
inline void IntCall(uint8_t vector, IntRegs& regs) {
  uint16_t ax = regs.ax, bx = regs.bx, cx = regs.cx, dx = regs.dx;
  uint16_t si = regs.ds, di = regs.es;
// clang-format off
#define GM720_INT_CALL(n)                                                          \
  asm volatile(                                                                    \
      "pushw %%ds\n\t"                                                             \
      "pushw %%es\n\t"                                                             \
      "pushl %%ebp\n\t"                                                            \
      "movw %%si, %%ds\n\t"                                                        \
      "movw %%di, %%es\n\t"                                                        \
      "int $" #n "\n\t"                                                            \
      "cld\n\t"                                                                    \
      "movzwl %%sp, %%esp\n\t"                                                     \
      "popl %%ebp\n\t"                                                             \
      "popw %%es\n\t"                                                              \
      "popw %%ds\n\t"                                                              \
      "sbbw %%si, %%si"                                                            \
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di)                 \
      :                                                                            \
      : "memory", "cc")
  // clang-format on
  if (vector == 0x21) {
    GM720_INT_CALL(0x21);
  } else if (vector == 0x10) {
    GM720_INT_CALL(0x10);
  } else {
    return;  // the driver asks for no other service
  }
#undef GM720_INT_CALL
  asm volatile("movw %w0, %%gs" : : "r"(kVideoSegment));
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  regs.carry = si != 0;
}

inline void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
inline void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

inline uint16_t ImageSegment() {
  uint16_t cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}

}  // namespace gm720::platform

// Worked out by the linker script from the image's own layout.
extern "C" char gm720_resident_paragraphs[];

namespace gm720::platform {

inline uint16_t ResidentParagraphs() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(gm720_resident_paragraphs));
}

}  // namespace gm720::platform
