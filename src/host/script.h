#pragma once
// Call scripts: one entry call or directive a line, parsed whole before anything runs, so
// that a mistake anywhere stops the run before it starts.
//
//   EntryName arg arg ...      arguments leftmost first, as in the EntryTable
//   DriverInit SIGNATURE [OFFSET8]
//   @bios-mode M [P]   @largest-free N   @png FILE   @pgm FILE
//   @dos-refuse N   @dos-refuse-size P   @dos-grant N   @bios-reports M [P]   (planted faults)
//
// Arguments: a number (-32768 to 65535, decimal or 0x hex; 0 to 255 for a byte parameter,
// or word:N to push a whole word where the entry reads only its low byte); for a
// far-pointer parameter "text", bytes:HEX, words:W,W,..., out (a cell the entry writes)
// or ptr:SSSS:OOOO.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "entries/entry_table.h"
#include "platform/far_ptr.h"

namespace gm720::host {

// A mistake in a script, or a call that cannot be made; `what()` is "FILE:LINE: message".
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
        line_(line),
        message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

enum class ArgForm : uint8_t {
  Number,      // `number`
  Data,        // "text", bytes: or words:, laid into host memory as `data`
  Out,         // a cell of `outBytes` bytes, filled with 0xCC before the call
  RawPointer,  // `pointer` as written
};

struct Argument {
  ArgForm form = ArgForm::Number;
  uint16_t number = 0;
  std::vector<uint8_t> data;
  uint8_t outBytes = 0;
  FarPtr pointer;
};

enum class StatementKind : uint8_t {
  Call, DriverInit, BiosMode, LargestFree, Png, Pgm,
  DosRefuse, DosRefuseSize, DosGrant, BiosReports,  // faults planted in the simulated PC
};

struct Statement {
  int line = 0;  // 0 for the DriverInit the harness adds itself
  StatementKind kind = StatementKind::Call;
  int slot = -1;               // Call
  std::vector<Argument> args;  // Call, one per parameter of the slot
  uint16_t a = 0, b = 0;       // DriverInit: signature, offset 8; @bios-mode, @bios-reports: mode,
                               // page; the other directives: their number
  std::string file;            // @png, @pgm
};

struct Script {
  std::string name;  // as errors name it
  std::vector<Statement> statements;
  std::vector<std::string> warnings;  // "FILE:LINE: warning: ..." for what parses but may not be meant
};

// Bytes an `out` argument takes for a parameter of this kind.
uint8_t OutCellBytes(ArgKind kind);

// Parses the whole text; throws ScriptError at the first mistake.
Script ParseScript(std::string_view text, const std::string& name);

// As far as the text parses: the statements of the lines before the first mistake, which is
// left in `error`, so that what those lines do can still be run and seen.
Script ParseScriptUntilError(std::string_view text, const std::string& name, std::optional<ScriptError>& error);

// A statement as the script line that parses back to it (data as bytes:), so that a
// generated sequence can be run again with `gm720 run`.
std::string StatementText(const Statement& s);

}  // namespace gm720::host
