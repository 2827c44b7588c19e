#pragma once
// The image's cost table: the instructions GM720.DRV runs in the emulated PC for a fixed
// list of workloads, the figures its hot paths are tuned by. Instruction counts are exact,
// so a kept baseline (bench/image_costs.txt) can hold each row to within 10 % without
// timing anything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/backend.h"

namespace gm720::host {

struct CostRow {
  std::string name;
  uint64_t instructions = 0;
  uint32_t bytes = 0;  // the frame-buffer bytes the workload covers, where that is its measure
};

// Runs every workload on `image`, each on a freshly opened screen; `boardScene` is the text
// of examples/board.calls, whose calls after its first are counted as one row. A script
// that fails throws its ScriptError.
std::vector<CostRow> MeasureCosts(Backend& image, const std::string& boardScene);

// The baseline file's form: a comment, then one row a line, the name and the count.
std::string CostTableText(const std::vector<CostRow>& rows);
// The rows of a baseline file; nullopt (and `error`) when a line is not a row.
std::optional<std::vector<CostRow>> ParseCostTable(const std::string& text, std::string& error);

// How a measured table stands against the baseline: one line per row that grew by more than
// `allowed` (0.10 for 10 %) or that has no baseline row, and per baseline row not measured.
std::vector<std::string> CostsAboveBaseline(const std::vector<CostRow>& measured,
                                            const std::vector<CostRow>& baseline, double allowed);

}  // namespace gm720::host
