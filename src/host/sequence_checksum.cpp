/*
 * Runs generated call sequences and reduces what each call leaves behind to a CRC. TraceSequence
 * hands the runner an observer, which has CallCrc read the backend right after each call, before
 * the next one can change it. SequenceChecksum then folds those CRCs into one value. The order in
 * which values are fed in is part of the result, so reordering the steps changes checksums even
 * when the driver behaves the same.
 */
#include "host/sequence_checksum.h"

#include <zlib.h>

#include "entries/entry_table.h"
#include "host/report.h"
#include "host/runner.h"

namespace gm720::host {

namespace {

// A running CRC-32: feeding data in pieces gives the same value as feeding it at once, so
// boundaries between fields leave no mark. With nothing fed in, the value is 0.
class Crc {
 public:
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t done = 0; done < n;) {
      // zlib takes the length as a uInt, which can be narrower than size_t, so long input goes in
      // pieces of at most 1 GB.
      const uInt chunk = static_cast<uInt>(std::min<size_t>(n - done, 1u << 30));
      value_ = crc32(value_, p + done, chunk);
      done += chunk;
    }
  }
  void Bytes(const std::vector<uint8_t>& b) { Bytes(b.data(), b.size()); }
  void Text(const std::string& t) { Bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size()); }
  void Word(uint32_t v) {
    // The bytes are taken out low first by shifts, so the checksum does not depend on the byte
    // order of the machine that computes it.
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    Bytes(b, 4);
  }
  uint32_t Value() const { return static_cast<uint32_t>(value_); }

 private:
  uLong value_ = crc32(0, Z_NULL, 0);
};

// What the host can see after one call; `portsSeen` is how much of the port log the
// previous calls covered.
uint32_t CallCrc(const CallRecord& call, const Backend& be, uint64_t& portsSeen) {
  Crc crc;
  // DriverInit has slot -1 and must not index the EntryTable; its AX counts as a word.
  const ResultKind result = call.slot < 0 ? ResultKind::Word : EntryTable[call.slot].result;
  // AX counts only as far as the entry defines a result: not at all for None, and just the low
  // byte for Byte, so leftovers in AH cannot change the checksum.
  if (result != ResultKind::None) crc.Word(result == ResultKind::Byte ? call.ax & 0xFFu : call.ax);
  if (result == ResultKind::FarPointer) crc.Word(call.dx);
  for (const OutCell& out : call.outs) crc.Bytes(out.bytes);
  if (call.loadRecord) {
    const LoadRecordView& r = *call.loadRecord;
    for (const uint32_t w : {uint32_t{r.interfaceCode}, uint32_t{r.entryTable.offset},
                             uint32_t{r.entryTable.segment}, uint32_t{r.hostSignature}, uint32_t{r.offset8}})
      crc.Word(w);
  }
  crc.Bytes(be.VideoMemory());
  const DriverInfo info = be.ReadInfo();
  // A segment of 0 is taken to mean that there is no buffer yet, and the memory is then left out.
  if (info.scratchBuffer.segment != 0) {
    std::vector<uint8_t> scratch(0x4000);
    const uint32_t base = sim::Machine::Linear(info.scratchBuffer.segment, info.scratchBuffer.offset);
    for (uint32_t k = 0; k < scratch.size(); ++k) scratch[k] = be.Peek(base + k);
    crc.Bytes(scratch);
  }
  const sim::PortLog& ports = be.PortLog();
  // Starts at the first write no earlier call covered, or at ports.first() if that is later.
  // Updating portsSeen afterwards makes each write count for one call, so calls must be passed in
  // the order they ran.
  for (uint64_t k = std::max(portsSeen, ports.first()); k < ports.size(); ++k)
    crc.Word(uint32_t{ports[k].port} << 8 | ports[k].value);
  portsSeen = ports.size();
  crc.Text(StateJson(be.ReadState()).dump());
  crc.Text(InfoJson(info).dump());
  const BiosSnapshot bios = be.Bios();
  crc.Word(uint32_t{bios.mode} | uint32_t{bios.page} << 8 | uint32_t{bios.cursorRow} << 16 |
           uint32_t{bios.cursorCol} << 24);
  // The comma operator joins both words into one loop body, so each block contributes its segment,
  // size and owner together.
  for (const sim::BlockInfo& b : be.DosBlocks())
    crc.Word(uint32_t{b.segment} << 16 | b.paragraphs), crc.Word(b.owner);
  crc.Text(be.DosStdout());
  return crc.Value();
}

}  // namespace

std::vector<CallChecksum> TraceSequence(Backend& backend, uint32_t seed, const SequenceOptions& options) {
  const Script script = RandomSequence(seed, options);
  std::vector<CallChecksum> trace;
  // Lives outside the observer so that it carries over from call to call; it starts at 0 for each
  // sequence.
  uint64_t portsSeen = 0;
  const RunResult run =
      RunScriptUntilError(script, backend, {}, [&](const CallRecord& call, const Backend& be) {
        std::string text = "DriverInit 0xA55A";  // the one the runner adds
        for (const Statement& s : script.statements)
          if (s.line == call.line && call.line != 0) text = StatementText(s);
        trace.push_back(CallChecksum{call.line, std::move(text), CallCrc(call, be, portsSeen)});
      });
  // A sequence the runner cannot finish still counts, by where and why it stopped.
  if (run.error) {
    // The error's text includes the script name and line, so a change in either alters this
    // checksum as well.
    Crc crc;
    crc.Text(run.error->what());
    trace.push_back(CallChecksum{run.error->line(), run.error->what(), crc.Value()});
  }
  return trace;
}

// Seeds are 32-bit and wrap past the top. The backend is shared by all the sequences, and a count
// of 0 gives 0.
uint32_t SequenceChecksum(Backend& backend, uint32_t first, uint32_t count, const SequenceOptions& options) {
  Crc crc;
  for (uint32_t n = 0; n < count; ++n)
    for (const CallChecksum& call : TraceSequence(backend, first + n, options)) crc.Word(call.crc);
  return crc.Value();
}

}  // namespace gm720::host
