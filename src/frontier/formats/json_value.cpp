// The frontier's files (atlases, witnesses, certificates) read by nlohmann's
// JSON parser, then held as JsonValue: numbers keep their text, so that
// integers pass through exactly (a number nlohmann holds as a double, such
// as 1e400 or a whole number past 2^64, keeps its floating-point text and is
// no whole number to the readers). Nesting is limited to 64 levels, checked
// by a scan of the brackets outside strings before the parser runs, so that
// no file exhausts the stack (a callback to the parser would do it as well,
// but turns nlohmann to its callback parser, whose cost grows with the
// square of a long list). Cost: linear in the text.
#include "json_value.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace frontier {

namespace {

constexpr int deepest = 64;

// The deepest nesting of arrays and objects in the text, counted outside
// strings (a backslash escapes the character after it); a text that is no
// JSON gets some count, and the parser says what is wrong with it.
int depth_of(std::string const& text) {
  int depth = 0, deepest_seen = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest_seen = std::max(deepest_seen, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest_seen;
}

JsonValue converted(nlohmann::json const& json) {
  using Type = nlohmann::json::value_t;
  switch (json.type()) {
  case Type::null: return JsonValue{nullptr};
  case Type::boolean: return JsonValue{json.get<bool>()};
  case Type::number_unsigned: return JsonValue{JsonValue::Number{std::to_string(json.get<std::uint64_t>())}};
  case Type::number_integer: return JsonValue{JsonValue::Number{std::to_string(json.get<std::int64_t>())}};
  case Type::number_float: return JsonValue{JsonValue::Number{json.dump()}};
  case Type::string: return JsonValue{json.get<std::string>()};
  case Type::array: {
    JsonValue::Array items;
    items.reserve(json.size());
    for (nlohmann::json const& item : json) items.push_back(converted(item)); // at most `deepest` levels
    return JsonValue{std::move(items)};
  }
  case Type::object: {
    JsonValue::Object members;
    for (auto const& [name, item] : json.items()) members.emplace(name, converted(item));
    return JsonValue{std::move(members)};
  }
  default: // binary values and discarded ones do not come out of parse
    return JsonValue{nullptr};
  }
}

} // namespace

JsonValue const* JsonValue::member(std::string const& name) const {
  auto const* object = std::get_if<Object>(&value);
  if (!object) return nullptr;
  auto const found = object->find(name);
  return found == object->end() ? nullptr : &found->second;
}

std::variant<JsonValue, std::string> parse_json(std::string const& text) {
  if (depth_of(text) > deepest) return std::string("nested more than ") + std::to_string(deepest) + " levels deep";
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (nlohmann::json::parse_error const& error) {
    return "a syntax error near byte " + std::to_string(error.byte);
  } catch (nlohmann::json::exception const&) { // a number past the range of a double, say
    return std::string("a number it cannot hold");
  }
  return converted(parsed);
}

} // namespace frontier
