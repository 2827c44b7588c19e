#pragma once
// The JSON report of a run: every call with its registers and out cells, the driver's
// state and info, the adapter, BIOS and DOS as the run left them, and the findings.
#include <nlohmann/json.hpp>

#include "host/backend.h"
#include "host/runner.h"

namespace gm720::host {

using Json = nlohmann::ordered_json;

Json BuildReport(const RunResult& run, const Backend& backend);

// The report's "state" and "info" sections.
Json StateJson(const DriverState& s);
Json InfoJson(const DriverInfo& i);

// "line N, Entry: finding", as the report and standard error give it.
std::string ViolationText(const Violation& v);

}  // namespace gm720::host
