#pragma once
// The JSON report of a run: every call with its registers and out cells, the driver's
// state and info, the adapter, BIOS and DOS as the run left them, the findings, and what
// stopped the run early. Segments and far pointers are written "SSSS:OOOO" throughout.
// docs/report.schema.json describes it; a change of form raises kReportSchemaVersion.
#include <nlohmann/json.hpp>

#include "host/backend.h"
#include "host/call_activity.h"
#include "host/runner.h"

namespace gm720::host {

using Json = nlohmann::ordered_json;

inline constexpr int kReportSchemaVersion = 2;

// `activity`, one per call as a CallWatch gathered it, adds each call's pixels changed and
// bank writes; without it the report leaves them out.
Json BuildReport(const RunResult& run, const Backend& backend,
                 const std::vector<CallActivity>& activity = {});

// The report's "state" and "info" sections.
Json StateJson(const DriverState& s);
Json InfoJson(const DriverInfo& i);

// "line N, Entry: finding", as standard error gives it.
std::string ViolationText(const Violation& v);

// A finding as the report gives it: line, entry, kind, address ("SSSS:OOOO", or null where
// the finding names none) and the finding's text.
Json ViolationJson(const Violation& v);

}  // namespace gm720::host
