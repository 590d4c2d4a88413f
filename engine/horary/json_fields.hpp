// Object members holding records, for the horary and election writers: a
// list of records, or an optional record written as null when absent. Each
// record type has its own write_json overload.
#pragma once

#include <optional>
#include <string_view>

#include "engine/base/json.hpp"

namespace pv {

template <class Items>
void record_list_field(JsonWriter& w, std::string_view key, const Items& items) {
  w.key(key);
  w.begin_array();
  for (const auto& item : items) write_json(w, item);
  w.end_array();
}

template <class Record>
void optional_record_field(JsonWriter& w, std::string_view key,
                           const std::optional<Record>& record) {
  w.key(key);
  if (record) {
    write_json(w, *record);
  } else {
    w.null();
  }
}

}  // namespace pv
