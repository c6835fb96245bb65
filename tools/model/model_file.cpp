/*
 * Writes a chance model as JSON text and reads such text back. Writing builds the text directly,
 * field by field. Reading has three stages: Reader parses the whole text into a tree of Value,
 * read_model_json() picks the fields it needs by name and kind, and model_fault() judges the
 * finished model. Member names and their nesting are spelled out separately on both sides, so a
 * change to one needs the same change to the other. Bad text ends in a ModelFileError, to which
 * read_model_file() adds the path.
 */
#include "tools/model/model_file.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace pavu::model {

namespace {

// ---- writing

std::string number(double value) {
  // JSON has no form for them; a model holding one is refused before it is written.
  if (!std::isfinite(value)) throw NonFiniteNumber("the chance model holds a number that is not finite");
  // to_chars() without a precision writes the shortest text that reads back as the same double,
  // whatever the locale. That is at most 24 characters, so the buffer suffices.
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Escapes only the quote and the backslash. Other bytes are copied, so the text must hold no
// control characters, which read_text() refuses.
std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string coefficient_list(const Coefficients& b) {
  std::string out = "[";
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (k) out += ", ";
    out += number(b[k]);
  }
  return out + "]";
}

std::string_view surface_name(Surface surface) { return surface == Surface::turf ? "turf" : "dirt"; }

// The name is there for people reading the file; read_model_json() goes by "course_digit" alone. A
// digit without a racecourse gives an empty name.
std::string course_name_of(char digit) {
  const Racecourse* course = racecourse_by_digit(digit);
  return course ? sjis_to_utf8(course->name) : std::string();
}

// These scores are a record for the reader of the file: read_model_json() does not load them, so a
// model read back has default scores. The runner count is taken from the model's own score.
std::string score_json(const ScoreTriple& s) {
  std::string out = "{\"runners\": " + std::to_string(s.model.runners);
  out += ", \"brier\": {\"rates\": " + number(s.rates.brier()) + ", \"chance\": " + number(s.chance.brier()) +
         ", \"model\": " + number(s.model.brier()) + "}";
  out += ", \"log_loss\": {\"rates\": " + number(s.rates.log_loss()) + ", \"chance\": " + number(s.chance.log_loss()) +
         ", \"model\": " + number(s.model.log_loss()) + "}}";
  return out;
}

// ---- reading: a small JSON reader, enough for this file and strict about what it takes

// Members are a struct of their own, not std::pair: a pair needs its Value complete where Value is
// still being declared, which clang with libstdc++ rejects.
struct Member;

// The kind tells which of the other members is filled. For a boolean none is: that it was true or
// false is not kept, as no field of the model needs it.
struct Value {
  enum class Kind { null, boolean, number, text, list, object } kind = Kind::null;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;

  // Only declared here, because its body needs Member to be complete, and Member in turn holds a
  // Value.
  const Value* member(std::string_view name) const;
};

struct Member {
  std::string key;
  Value value;
};

// Returns null when the name is absent. The pointer leads into the tree itself, not to a copy, so
// it holds only while the tree lives unchanged. Keys are unique because read_value() refuses
// repeated ones.
const Value* Value::member(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

// A recursive-descent parser over one view of the text, which must outlive it; the Value tree it
// returns owns its strings. pos_ is the next byte not yet read, and every failure throws, so no
// partial tree comes out.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Value document() {
    Value value = read_value(0);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the end of the model");
    return value;
  }

 private:
  // The position is that of pos_ counted from 1. Callers that want to point at the start of
  // something set pos_ back first.
  [[noreturn]] void fail(const std::string& what) const {
    throw ModelFileError("not a model file: " + what + " at byte " + std::to_string(pos_ + 1));
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Blanks are skipped even when the character is not found, so a failing expect() points at the
  // offending byte and not at the blanks before it.
  bool take(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) fail(std::string("'") + c + "' expected");
  }

  // Does not look at what follows the word. In "truex" the word is taken, and the x then fails at
  // the next expected separator or bracket, or at the check for the end of the text.
  bool take_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string read_text() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      char c = text_[pos_++];
      if (c == '"') return out;
      // The cast matters where char is signed: bytes from 0x80 up, as in Japanese names in UTF-8,
      // would be negative and pass for control characters.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c == '\\') {
        if (pos_ >= text_.size()) fail("unterminated string");
        char e = text_[pos_++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': append_utf8(out, read_escaped_code_point()); break;
          default: fail("escape that JSON does not have");
        }
        // The escape has already been added in its decoded form; going on would append the
        // backslash as well.
        continue;
      }
      out += c;
    }
  }

  // Four hexadecimal digits after "\\u".
  unsigned read_hex4() {
    // Checked once for all four digits, so that the loop can read without a test of its own.
    if (pos_ + 4 > text_.size()) fail("four hexadecimal digits expected after \\u");
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      unit <<= 4;
      if (h >= '0' && h <= '9') unit |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') unit |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') unit |= static_cast<unsigned>(h - 'A' + 10);
      else fail("four hexadecimal digits expected after \\u");
    }
    return unit;
  }

  // The character of a \\u escape, its "u" read: one UTF-16 unit, or a high surrogate followed by the
  // escape of a low one. A surrogate without its other half stands for no character.
  char32_t read_escaped_code_point() {
    const unsigned unit = read_hex4();
    // A low surrogate is valid only as the second half, which is read further down; one met here
    // has no partner.
    if (unit >= 0xdc00 && unit <= 0xdfff) fail("\\u escape of a low surrogate without a high one before it");
    if (unit < 0xd800 || unit > 0xdbff) return unit;
    if (text_.substr(pos_, 2) != "\\u") fail("\\u escape of a high surrogate without a low one after it");
    pos_ += 2;
    const unsigned low = read_hex4();
    if (low < 0xdc00 || low > 0xdfff) fail("\\u escape of a high surrogate without a low one after it");
    // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
  }

  // The size of the code point decides between one and four bytes, with six bits in each byte
  // after the first: U+65E5 becomes E6 97 A5. Surrogates do not arrive here, since
  // read_escaped_code_point() joins or refuses them.
  static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }

  // A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, no "inf", "nan" or "+".
  double read_number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // A leading 0 stands alone. In "01" the number ends after the 0, and the 1 then fails as
    // unexpected text in the caller.
    if (pos_ < text_.size() && text_[pos_] == '0') ++pos_;
    else if (!digits()) fail("value expected");
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) fail("digits expected after the decimal point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) fail("digits expected in the exponent");
    }
    double value = 0;
    const char* begin = text_.data() + start;
    auto [end, error] = std::from_chars(begin, text_.data() + pos_, value);
    if (error == std::errc::result_out_of_range) {
      // Put back to the start of the number, so that the message for a value such as 1e400 points
      // there and not behind it.
      pos_ = start;
      fail("number beyond what a double holds");
    }
    if (error != std::errc() || end != text_.data() + pos_) fail("value expected");
    return value;
  }

  Value read_value(int depth) {
    // The limit keeps a text of endless opening brackets from exhausting the stack, as each level
    // is one more recursive call. The document itself is at depth 0.
    if (depth > 32) fail("nested too deeply");
    skip_blanks();
    if (pos_ >= text_.size()) fail("value expected");
    Value value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind = Value::Kind::object;
      // The empty object is handled apart because the loop requires a key on every pass. This also
      // refuses a comma before the closing brace.
      if (take('}')) return value;
      do {
        skip_blanks();
        // Blanks are skipped before the position is noted, so the message about a repeated key
        // points at its opening quote.
        const std::size_t key_at = pos_;
        std::string key = read_text();
        if (value.member(key)) {
          pos_ = key_at;
          fail("the key \"" + key + "\" a second time in one object");
        }
        expect(':');
        value.members.push_back({std::move(key), read_value(depth + 1)});
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++pos_;
      value.kind = Value::Kind::list;
      if (take(']')) return value;
      // After a comma another value must follow: in "[1,]" the bracket reaches read_number(),
      // which fails.
      do value.items.push_back(read_value(depth + 1));
      while (take(','));
      expect(']');
    } else if (c == '"') {
      value.kind = Value::Kind::text;
      value.text = read_text();
    } else if (take_word("true") || take_word("false")) {
      value.kind = Value::Kind::boolean;
    } else if (take_word("null")) {
      value.kind = Value::Kind::null;
    } else {
      // Whatever began like none of the other kinds is tried as a number, so stray characters end
      // in its "value expected".
      value.number = read_number();
      value.kind = Value::Kind::number;
    }
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Lookups of named fields go through here, so a missing field and one of the wrong kind give the
// same error, as does an object that is itself something else. Members that nobody asks for are
// ignored. The reference points into the tree.
const Value& field(const Value& object, std::string_view name, Value::Kind kind) {
  const Value* value = object.kind == Value::Kind::object ? object.member(name) : nullptr;
  if (!value || value->kind != kind) throw ModelFileError("model file: \"" + std::string(name) + "\" missing or of the wrong kind");
  return *value;
}

int whole_number(const Value& object, std::string_view name) {
  const double value = field(object, name, Value::Kind::number).number;
  // The range is checked before the cast, because converting a double that does not fit an int is
  // undefined; 2e9 lies below the largest 32-bit int. The form does not matter: 3e2 is taken as
  // 300, while 3.5 and -1 are refused.
  if (!(value >= 0 && value <= 2e9) || value != std::floor(value))
    throw ModelFileError("model file: \"" + std::string(name) + "\" is not a whole number");
  return static_cast<int>(value);
}

// The list is matched to the features by position, so it means something only after
// read_model_json() has compared the feature names. The size of the values is left to
// model_fault().
Coefficients coefficients(const Value& object, std::string_view name) {
  const Value& list = field(object, name, Value::Kind::list);
  if (list.items.size() != kFeatureCount)
    throw ModelFileError("model file: \"" + std::string(name) + "\" holds " + std::to_string(list.items.size()) +
                         " coefficients where there are " + std::to_string(kFeatureCount) + " features");
  Coefficients b{};
  for (std::size_t k = 0; k < kFeatureCount; ++k) {
    if (list.items[k].kind != Value::Kind::number)
      throw ModelFileError("model file: \"" + std::string(name) + "\" holds a coefficient that is not a number");
    b[k] = list.items[k].number;
  }
  return b;
}

}  // namespace

// Does not call model_fault(); of the model's numbers it refuses only those that are not finite,
// by the exception from number().
std::string model_json(const ChanceModel& model) {
  std::string out = "{\n";
  out += "  \"format\": " + json_text(kModelFormat) + ",\n";
  out += "  \"version\": " + std::to_string(kModelVersion) + ",\n";
  out += "  \"features\": [";
  for (std::size_t k = 0; k < kFeatureCount; ++k) out += (k ? ", " : "") + json_text(feature_names()[k]);
  out += "],\n";
  out += "  \"fitted_until\": " + json_text(model.fitted_until) + ",\n";
  // Repeats the length of the list that follows, which lets read_model_json() notice codes that
  // were added or lost.
  out += "  \"days\": " + std::to_string(model.meeting_codes.size()) + ",\n";
  out += "  \"meeting_codes\": [";
  for (std::size_t d = 0; d < model.meeting_codes.size(); ++d) {
    // Puts ten codes on a line: codes 0, 10 and 20 start a new one, the others follow after a
    // comma and a space.
    out += d ? (d % 10 ? ", " : ",\n    ") : "\n    ";
    out += json_text(model.meeting_codes[d]);
  }
  // An empty list closes on the same line as "[]".
  out += model.meeting_codes.empty() ? "],\n" : "\n  ],\n";
  out += "  \"races\": " + std::to_string(model.races) + ",\n";
  out += "  \"runners\": " + std::to_string(model.runners) + ",\n";
  out += "  \"pooled\": {\"races\": " + std::to_string(model.pooled.races) + ", \"win\": " +
         coefficient_list(model.pooled.win) + ", \"top_three\": " + coefficient_list(model.pooled.top_three) + "},\n";
  auto shape_json = [](const ChanceShape& shape) {
    return "{\"log_chance\": " + number(shape.log_chance) + ", \"log_chance_squared\": " +
           number(shape.log_chance_squared) + "}";
  };
  out += "  \"win_shape\": " + shape_json(model.win_shape) + ",\n";
  out += "  \"top_three_shape\": " + shape_json(model.top_three_shape) + ",\n";
  out += "  \"top_three_calibration\": {\"offset\": " + number(model.top_three_calibration.offset) + ", \"slope\": " +
         number(model.top_three_calibration.slope) + "},\n";
  out += "  \"groups\": [";
  for (std::size_t g = 0; g < model.groups.size(); ++g) {
    const GroupCoefficients& group = model.groups[g];
    out += g ? ",\n    " : "\n    ";
    out += "{\"course\": " + json_text(course_name_of(group.course_digit)) + ", \"course_digit\": " +
           json_text(std::string(1, group.course_digit)) + ", \"surface\": " + json_text(surface_name(group.surface)) +
           ", \"races\": " + std::to_string(group.races) + ",\n     \"win\": " + coefficient_list(group.win) +
           ",\n     \"top_three\": " + coefficient_list(group.top_three) + "}";
  }
  out += model.groups.empty() ? "],\n" : "\n  ],\n";
  out += "  \"in_sample\": {\n    \"win\": " + score_json(model.in_sample_win) + ",\n    \"top_three\": " +
         score_json(model.in_sample_top_three) + "\n  }\n}\n";
  return out;
}

// Format, version and features are checked before the rest, so that a file of another kind or
// version is reported as that and not as one with a missing field.
ChanceModel read_model_json(std::string_view text) {
  const Value root = Reader(text).document();
  if (root.kind != Value::Kind::object) throw ModelFileError("not a model file: it is no JSON object");
  if (field(root, "format", Value::Kind::text).text != kModelFormat)
    throw ModelFileError("not a model file: \"format\" is not \"" + std::string(kModelFormat) + "\"");
  if (whole_number(root, "version") != kModelVersion)
    throw ModelFileError("model file: version " + std::to_string(whole_number(root, "version")) +
                         " is not the version this program reads (" + std::to_string(kModelVersion) + ")");
  const Value& features = field(root, "features", Value::Kind::list);
  // The size is compared first and stops the loop when it differs, so items[k] stays in range. The
  // order of the names counts as well, since coefficients carry no names of their own.
  bool same = features.items.size() == kFeatureCount;
  for (std::size_t k = 0; same && k < kFeatureCount; ++k)
    same = features.items[k].kind == Value::Kind::text && features.items[k].text == feature_names()[k];
  if (!same) throw ModelFileError("model file: its features are not those this program computes");

  ChanceModel model;
  model.fitted_until = field(root, "fitted_until", Value::Kind::text).text;
  for (const Value& code : field(root, "meeting_codes", Value::Kind::list).items) {
    if (code.kind != Value::Kind::text) throw ModelFileError("model file: a meeting code is not a string");
    model.meeting_codes.push_back(code.text);
  }
  model.races = whole_number(root, "races");
  model.runners = whole_number(root, "runners");
  const Value& pooled = field(root, "pooled", Value::Kind::object);
  model.pooled.races = whole_number(pooled, "races");
  model.pooled.win = coefficients(pooled, "win");
  model.pooled.top_three = coefficients(pooled, "top_three");
  // The pairs hold pointers to the two shapes, so the loop writes straight into the model.
  for (auto [name, shape] : {std::pair{"win_shape", &model.win_shape}, std::pair{"top_three_shape", &model.top_three_shape}}) {
    const Value& numbers = field(root, name, Value::Kind::object);
    shape->log_chance = field(numbers, "log_chance", Value::Kind::number).number;
    shape->log_chance_squared = field(numbers, "log_chance_squared", Value::Kind::number).number;
  }
  const Value& calibration = field(root, "top_three_calibration", Value::Kind::object);
  model.top_three_calibration.offset = field(calibration, "offset", Value::Kind::number).number;
  model.top_three_calibration.slope = field(calibration, "slope", Value::Kind::number).number;
  for (const Value& item : field(root, "groups", Value::Kind::list).items) {
    GroupCoefficients group;
    const std::string& digit = field(item, "course_digit", Value::Kind::text).text;
    // The length is tested before digit[0] is looked up; an empty string stops here.
    if (digit.size() != 1 || !racecourse_by_digit(digit[0]))
      throw ModelFileError("model file: a group's \"course_digit\" names no racecourse");
    group.course_digit = digit[0];
    const std::string& surface = field(item, "surface", Value::Kind::text).text;
    if (surface != "turf" && surface != "dirt")
      throw ModelFileError("model file: a group's \"surface\" is neither \"turf\" nor \"dirt\"");
    group.surface = surface == "turf" ? Surface::turf : Surface::dirt;
    group.races = whole_number(item, "races");
    group.win = coefficients(item, "win");
    group.top_three = coefficients(item, "top_three");
    model.groups.push_back(group);
  }
  // Done after the codes are loaded, as it compares the stated count with what was read.
  if (whole_number(root, "days") != static_cast<int>(model.meeting_codes.size()))
    throw ModelFileError("model file: \"days\" is not the number of \"meeting_codes\"");
  // Comes last because it needs the complete model: it covers bounds, rising shapes, dates, the
  // order of the codes and repeated groups, none of which is checked above.
  if (std::optional<std::string> fault = model_fault(model)) throw ModelFileError("model file: " + *fault);
  return model;
}

ChanceModel read_model_file(std::string_view sjis_path) {
  std::string text;
  // Each line gets a single newline back, which Reader skips as a blank between values. Byte
  // positions in error messages count in this joined text.
  for (const std::string& line : read_lines(sjis_path)) {
    text += line;
    text += '\n';
  }
  // Reading the lines stays outside the try, so errors from read_lines() pass on without the
  // prefix added here.
  try {
    return read_model_json(text);
  } catch (const ModelFileError& error) {
    // The path comes in Shift-JIS and is converted because the rest of the message is UTF-8.
    throw ModelFileError(sjis_to_utf8(sjis_path) + ": " + error.what());
  }
}

}  // namespace pavu::model
