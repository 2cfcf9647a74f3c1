// A small recursive-descent JSON reader for the files the frontier reads
// back (the census's atlas, witnesses found before). Nesting is limited to
// 64 levels so that a hostile file cannot exhaust the stack.
#include "json_value.hpp"

namespace frontier {

namespace {

// Parses one complete JSON text into a JsonValue, or gives a message with the byte where reading
// stopped. A single cursor moves forward through the text, shared by all the reading functions.
// Each failure returns an empty optional that the callers pass up unchanged, and whole turns it
// into the stored message. The outermost value has depth 0, so depth 64 is still read and 65 is
// refused.
constexpr int deepest = 64;

// Serves for one parse only, since the cursor and the error are never reset. It keeps a reference
// to the text, which must outlive it.
class Reader {
public:
  explicit Reader(std::string const& text) : text_(text) {}

  std::variant<JsonValue, std::string> whole() {
    std::optional<JsonValue> value = read(0);
    if (value) {
      skip_space();
      // A valid value followed by anything but white space is an error, so two values in a row are
      // refused.
      if (at_ != text_.size()) {
        fail("unexpected text after the value");
        return error_;
      }
    }
    if (!value) return error_;
    return std::move(*value);
  }

private:
  std::string const& text_;
  std::size_t at_ = 0;
  std::string error_;

  std::nullopt_t fail(std::string const& why) {
    // Only the first message is kept, so the position is that of the original failure.
    if (error_.empty()) error_ = why + " at byte " + std::to_string(at_);
    return std::nullopt;
  }

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  // White space is skipped even when the character does not match, so a failed take may still move
  // the cursor.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool word(std::string const& w) {
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }

  std::optional<std::string> string() {
    if (!take('"')) return fail("expected a string");
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be
      // negative and taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
      if (c == '\\') {
        // A backslash as the last byte leaves the loop with the cursor at the end, where it is
        // reported as an unterminated string.
        if (at_ == text_.size()) break;
        char const e = text_[at_++];
        switch (e) {
        case '"':
        case '\\':
        case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) return fail("a short \\u escape");
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            char const h = text_[at_++];
            code = code * 16 + static_cast<unsigned>(h >= '0' && h <= '9'   ? h - '0'
                                                     : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                     : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                            : 99);
            if (code >= 0x10000u) return fail("a bad \\u escape");
          }
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
          } else {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
          }
          break;
        }
        default: return fail("a bad escape");
        }
        continue;
      }
      out += c;
    }
    if (at_ == text_.size()) return fail("an unterminated string");
    ++at_;
    return out;
  }

  std::optional<JsonValue> read(int depth) {
    if (depth > deepest) return fail("nesting too deep");
    skip_space();
    if (at_ == text_.size()) return fail("unexpected end");
    char const c = text_[at_];
    if (c == '{') {
      ++at_;
      JsonValue::Object object;
      if (take('}')) return JsonValue{std::move(object)};
      // After a comma another key is required, so a trailing comma before the brace is an error.
      // The array loop below treats its values the same way.
      do {
        std::optional<std::string> key = string();
        if (!key) return std::nullopt;
        if (!take(':')) return fail("expected ':'");
        std::optional<JsonValue> value = read(depth + 1);
        if (!value) return std::nullopt;
        // When a key is repeated, the last value replaces the earlier ones.
        object.insert_or_assign(std::move(*key), std::move(*value));
      } while (take(','));
      if (!take('}')) return fail("expected ',' or '}'");
      return JsonValue{std::move(object)};
    }
    if (c == '[') {
      ++at_;
      JsonValue::Array array;
      if (take(']')) return JsonValue{std::move(array)};
      do {
        std::optional<JsonValue> value = read(depth + 1);
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
      } while (take(','));
      if (!take(']')) return fail("expected ',' or ']'");
      return JsonValue{std::move(array)};
    }
    if (c == '"') {
      std::optional<std::string> s = string();
      if (!s) return std::nullopt;
      return JsonValue{std::move(*s)};
    }
    if (word("null")) return JsonValue{nullptr};
    if (word("true")) return JsonValue{true};
    if (word("false")) return JsonValue{false};
    // The characters of a number are kept as text and not converted, so integers of any length
    // keep every digit. Judging whether they form a usable number is left to whoever reads the
    // value.
    std::size_t const start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.' || text_[at_] == 'e' ||
                                  text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-'))
      ++at_;
    if (at_ == start) return fail("unexpected character");
    return JsonValue{JsonValue::Number{text_.substr(start, at_ - start)}};
  }
};

} // namespace

// Returns null both for a missing name and for a value that is not an object, so callers need one
// test for the two. The pointer leads into this value and is valid only while it lives unchanged.
JsonValue const* JsonValue::member(std::string const& name) const {
  auto const* object = std::get_if<Object>(&value);
  if (!object) return nullptr;
  auto found = object->find(name);
  return found == object->end() ? nullptr : &found->second;
}

std::variant<JsonValue, std::string> parse_json(std::string const& text) { return Reader(text).whole(); }

} // namespace frontier
