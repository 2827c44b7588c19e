// The playground's board files: a Gerber file and its drill files, dropped on the page or
// opened from the disk, converted into a call script with the same code as `gm720 board`.
//
//   gm720_convert_board(json) -> {"error", "script", "dpi", "origin": [x, y], "zoom"}
//
// The request: {"gerber": {"name", "text"}, "drills": [{"name", "text"}...], "dpi", "origin",
// "zoom"}, dpi and origin left out (or null) for the board fitted and centred.
#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "board/board_calls.h"
#include "board/excellon_reader.h"
#include "board/gerber_reader.h"

namespace gm720::web {

namespace {

using Json = nlohmann::json;

std::string converted;

std::string Convert(const char* text) {
  const Json in = Json::parse(text, nullptr, false);
  if (in.is_discarded() || !in.contains("gerber")) return Json{{"error", "no Gerber file in the request"}}.dump();
  board::Layer layer;
  board::ReadError error;
  const std::string name = in["gerber"].value("name", "board.gbr");
  std::vector<std::string> names{name};
  auto failed = [&] { return Json{{"error", error.Text()}}.dump(-1, ' ', false, Json::error_handler_t::replace); };
  if (!board::ReadGerber(in["gerber"].value("text", ""), name, layer, error)) return failed();
  for (const Json& d : in.value("drills", Json::array())) {
    names.push_back(d.value("name", "drill"));
    if (!board::ReadExcellon(d.value("text", ""), names.back(), layer, error)) return failed();
  }
  board::MappingRequest request;
  request.zoom = std::clamp(in.value("zoom", 1), 1, 45);
  if (in.contains("dpi") && in["dpi"].is_number()) request.dpi = std::clamp(in["dpi"].get<double>(), 1.0, 100000.0);
  if (in.contains("origin") && in["origin"].is_array() && in["origin"].size() == 2 && in["origin"][0].is_number() &&
      in["origin"][1].is_number())
    request.origin = board::Point{in["origin"][0].get<double>(), in["origin"][1].get<double>()};
  const board::Conversion c = board::ConvertBoard(layer, board::ChooseMapping(layer, request), names);
  return Json{{"error", nullptr},
              {"script", c.script},
              {"dpi", c.mapping.dpi},
              {"origin", {c.mapping.origin.x, c.mapping.origin.y}},
              {"zoom", c.mapping.zoom}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

}  // namespace gm720::web

extern "C" EMSCRIPTEN_KEEPALIVE const char* gm720_convert_board(const char* request) {
  gm720::web::converted = gm720::web::Convert(request);
  return gm720::web::converted.c_str();
}
