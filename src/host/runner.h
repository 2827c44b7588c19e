#pragma once
// Runs a parsed call script on a backend, doing what a host does: it allocates its data
// block and then the image block, loads the image, performs the load handshake, finds each
// entry through the EntryTable the LoadRecord points to, places the call's data in its own
// block and pushes the words. It records every call for the report.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/picture.h"
#include "host/script.h"

namespace gm720::host {

// An `out` argument's cell as it was after the call.
struct OutCell {
  std::string name;  // the parameter's name in the EntryTable
  ArgKind kind;
  std::vector<uint8_t> bytes;
};

struct LoadRecordView {
  uint16_t interfaceCode = 0;
  FarPtr entryTable;
  uint16_t hostSignature = 0;
  uint16_t offset8 = 0;
};

struct CallRecord {
  int line = 0;
  std::string entry;
  int slot = -1;  // -1 for DriverInit
  uint16_t ax = 0, dx = 0;
  std::optional<uint64_t> instructions;
  std::optional<uint16_t> stackUse;
  std::vector<OutCell> outs;
  std::optional<LoadRecordView> loadRecord;  // DriverInit only
};

// A finding of the simulated PC, with the call during which it was made.
struct Violation {
  int line = 0;
  std::string entry;
  std::string text;
};

struct RunResult {
  std::string script;  // the script's name
  std::vector<CallRecord> calls;
  std::vector<Violation> violations;
  // What stopped the run early (RunScriptUntilError only): calls and violations hold what
  // ran before it.
  std::optional<ScriptError> error;
};

// A call's arguments laid into the host block the way every run lays them: data items and
// out cells from kCallDataOffset, each on a 16-byte boundary, out cells filled with 0xCC,
// after the `clear` bytes the previous call used there are zeroed.
struct PlacedCall {
  std::vector<uint16_t> pushed;         // the words the host pushes, leftmost argument first
  std::vector<sim::HostCell> writable;  // the out cells, each writable for this call only
  std::vector<FarPtr> cells;            // per argument: where its item lies (data and out)
  uint32_t extent = 0;                  // bytes used from kCallDataOffset
};

PlacedCall PlaceCallData(Backend& backend, uint16_t hostSegment, const Statement& call, uint32_t clear);

// Called after every call the runner makes, DriverInit included, with the call's record;
// the backend holds the PC as that call left it.
using CallObserver = std::function<void(const CallRecord&, const Backend&)>;

// Runs the script to its end. A call that cannot be made or a directive that fails stops
// the run at that line, and `error` says why. `pictures` are the options @png writes with.
RunResult RunScriptUntilError(const Script& script, Backend& backend, const PictureOptions& pictures = {},
                              const CallObserver& afterCall = {});

// RunScriptUntilError, with the error thrown as a ScriptError.
RunResult RunScript(const Script& script, Backend& backend, const PictureOptions& pictures = {},
                    const CallObserver& afterCall = {});

// The blocks as DOS's merging of neighbouring free blocks leaves them.
std::vector<sim::BlockInfo> MergedBlocks(const std::vector<sim::BlockInfo>& chain);

// "SSSS:OOOO".
std::string FarText(FarPtr p);

}  // namespace gm720::host
