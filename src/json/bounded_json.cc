#include "src/json/bounded_json.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "src/json/json_building.h"
#include "src/json/json_document.h"

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

// Objects of up to this many members find a repeated key by looking through them; larger
// ones keep a hash of their keys.
constexpr std::size_t kLinearKeySearch = 8;

// An object's members as the plain vector that ordered_map is, whose own lookups by key look
// through every member.
using Members = Json::object_t::Container;
Members& members_of(Json& object) { return object.get_ref<Json::object_t&>(); }

// The parser's own description without its "[json.exception....] " tag.
std::string parser_description(const char* what) {
  std::string_view text(what);
  if (text.starts_with('[')) {
    const std::size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

// Counts the parser's events against the limits and, when `build`, builds the document. A first
// pass only counts, so that a document over a limit is refused before anything of it is held.
class BoundedBuilder {
 public:
  BoundedBuilder(const JsonLimits& limits, bool build) : limits_(limits), build_(build) {}
  BoundedBuilder(const BoundedBuilder&) = delete;
  BoundedBuilder& operator=(const BoundedBuilder&) = delete;
  // A document left half built (refused, or given up for want of memory) ends without allocating.
  ~BoundedBuilder() { tear_down_json(root_); }

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return add(Json(value)); }
  bool string(Json::string_t& value) { return add(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return refuse("binary values are not JSON text"); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Json::string_t& name) {
    Frame& frame = frames_.back();
    if (++frame.members > limits_.max_members)
      return refuse_over_limit(fmt::format("an object has more than {} members", limits_.max_members));
    if (!build_) return true;
    Members& members = members_of(*frame.container);
    // A repeated key keeps its first place and takes the later value, as a plain parse does.
    if (const std::optional<std::size_t> found = find_key(frame, name)) {
      frame.slot = *found;
      return true;
    }
    frame.slot = members.size();
    if (frame.index) frame.index->emplace(name, frame.slot);
    make_room_for_member(*frame.container);  // the library's own growth would copy the values
    members.emplace_back(std::move(name), nullptr);
    if (!frame.index && members.size() > kLinearKeySearch) {
      frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i) frame.index->emplace(members[i].first, i);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    return refuse(parser_description(error.what()));
  }

  Json take() { return std::move(root_); }

  JsonRefusal failure() const { return JsonRefusal{failure_, over_limit_}; }

 private:
  struct Frame {
    Json* container;
    std::size_t members = 0;
    std::size_t slot = 0;  // the member that the next value fills
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  static std::optional<std::size_t> find_key(const Frame& frame, const std::string& name) {
    if (frame.index) {
      const auto found = frame.index->find(name);
      if (found == frame.index->end()) return std::nullopt;
      return found->second;
    }
    const Members& members = members_of(*frame.container);
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == name) return i;
    return std::nullopt;
  }

  bool refuse(std::string message) {
    if (failure_.empty()) failure_ = std::move(message);
    return false;
  }
  bool refuse_over_limit(std::string message) {
    if (failure_.empty()) over_limit_ = true;
    return refuse(std::move(message));
  }

  bool count_value() {
    if (++values_ > limits_.max_values)
      return refuse_over_limit(fmt::format("the document holds more than {} values", limits_.max_values));
    return true;
  }

  // Places a value in the open container (or as the document) and gives where it went.
  Json* place(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = frames_.back();
    if (frame.container->is_array()) {
      auto& elements = frame.container->get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    Json& slot = members_of(*frame.container)[frame.slot].second;
    slot = std::move(value);
    return &slot;
  }

  bool add(Json value) {
    if (!count_value()) return false;
    if (build_) place(std::move(value));
    return true;
  }

  bool open(Json::value_t kind) {
    if (!count_value()) return false;
    if (frames_.size() + 1 > limits_.max_depth)
      return refuse_over_limit(fmt::format("the document nests deeper than {} levels", limits_.max_depth));
    // Pointers into the open containers stay valid: only the innermost one ever grows.
    Json* container = build_ ? place(Json(kind)) : nullptr;
    frames_.push_back(Frame{.container = container, .members = 0, .slot = 0, .index = nullptr});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  JsonLimits limits_;
  bool build_;
  Json root_;
  std::vector<Frame> frames_;
  std::size_t values_ = 0;
  std::string failure_;
  bool over_limit_ = false;
};

}  // namespace

std::expected<nlohmann::ordered_json, JsonRefusal> parse_bounded_json(std::string_view text, const JsonLimits& limits) {
  BoundedBuilder counter(limits, /*build=*/false);
  if (!Json::sax_parse(text, &counter)) return std::unexpected(counter.failure());
  BoundedBuilder builder(limits, /*build=*/true);
  if (!Json::sax_parse(text, &builder)) return std::unexpected(builder.failure());
  return builder.take();
}

}  // namespace tolvaran
