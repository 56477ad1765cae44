// JSON output of zn-usage: keys in the order they are written.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace zn::cli {

using Json = nlohmann::ordered_json;

// The value, or null when absent.
template <class T>
Json opcional(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace zn::cli
