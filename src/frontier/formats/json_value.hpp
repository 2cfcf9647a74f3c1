#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// A JSON value as read (by nlohmann's parser): numbers are kept as their
// text, so that integers pass through exactly.
struct JsonValue {
  struct Number {
    std::string text;
  };
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue>;
  std::variant<std::nullptr_t, bool, Number, std::string, Array, Object> value;

  JsonValue const* member(std::string const& name) const; // nullptr unless an object with that member
};

// The value of a whole JSON text, or why it is not one (with the byte
// offset), nested at most 64 levels deep.
std::variant<JsonValue, std::string> parse_json(std::string const& text);

} // namespace frontier
