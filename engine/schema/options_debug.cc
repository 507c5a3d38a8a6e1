/*
 * Turns field types and their options into text in two steps: an overload of node_of copies the
 * options into a tree of DebugNode values, then render walks that tree and appends to one string.
 * The choice between one line and several is made in render, so the node_of overloads settle
 * names, order and values without knowing the layout. Nested options are built by the overloads
 * for their parts. The public debug_text functions join the two steps through rendered.
 */
#include "engine/schema/options_debug.h"

#include <utility>
#include <vector>

#include "engine/storage/debug_text.h"

namespace orvalin {
namespace {

// A value in debug form: a plain word, a record with named fields, or a variant holding one
// value. Rendering walks the tree once for either layout. A record keeps its field names and
// values side by side: a pair holding a DebugNode inside DebugNode does not build with clang.
struct DebugNode {
  enum class Shape { Word, Record, Wrapper } shape = Shape::Word;
  // The whole text of a Word, or the name written before the bracket of a Record or Wrapper.
  std::string name;
  // Runs parallel to fields: render reads both at the same index, so the two must have equal
  // length.
  std::vector<std::string> field_names;  // Record
  std::vector<DebugNode> fields;         // Record: the value of each field name
  // render reads inner[0] without a check, so a Wrapper must be made through wrapper(), which
  // fills it.
  std::vector<DebugNode> inner;          // Wrapper: exactly one

  // The text is later written exactly as given, so a caller that wants quotes or escapes must
  // apply them first.
  static DebugNode word(std::string text) { return DebugNode{Shape::Word, std::move(text), {}, {}, {}}; }
  static DebugNode flag(bool value) { return word(value ? "true" : "false"); }
  static DebugNode wrapper(std::string name, DebugNode value) {
    DebugNode node{Shape::Wrapper, std::move(name), {}, {}, {}};
    // push_back moves the value in, where a braced list would copy the whole subtree.
    node.inner.push_back(std::move(value));
    return node;
  }
  static DebugNode record(std::string name, std::vector<std::pair<std::string, DebugNode>> fields);
};

// Splits the pairs into the two parallel vectors. The order of the pairs is the order of the
// fields in the text. The vector is taken by value so that its names and subtrees can be moved
// out.
DebugNode DebugNode::record(std::string name, std::vector<std::pair<std::string, DebugNode>> fields) {
  DebugNode node{Shape::Record, std::move(name), {}, {}, {}};
  for (auto& [field_name, value] : fields) {
    node.field_names.push_back(std::move(field_name));
    node.fields.push_back(std::move(value));
  }
  return node;
}

// Appends one node to `out`. `indent` is the column of the line on which the node starts, and
// matters in the alternate layout alone. A node writes neither blanks before its name nor a line
// break after its end; its parent does both. That lets a nested value follow "field: " on the same
// line.
void render(const DebugNode& node, bool alternate, std::size_t indent, std::string& out) {
  switch (node.shape) {
    case DebugNode::Shape::Word:
      // A word looks the same in both layouts, since it has nothing to break across lines.
      out.append(node.name);
      return;
    case DebugNode::Shape::Wrapper:
      out.append(node.name);
      // The compact layout gives, for example, "Some(x)", with no blanks inside the parentheses
      // and no trailing comma.
      if (!alternate) {
        out.push_back('(');
        render(node.inner[0], false, indent, out);
        out.push_back(')');
        return;
      }
      out.append("(\n");
      out.append(indent + 4, ' ');
      // The value starts four columns deeper, and its own closing bracket returns to that column.
      // For a wrapper at indent 4, a record inside starts at 8, has its fields at 12 and closes at
      // 8, and then the wrapper's parenthesis closes at 4.
      render(node.inner[0], true, indent + 4, out);
      out.append(",\n");
      out.append(indent, ' ');
      out.push_back(')');
      return;
    case DebugNode::Shape::Record:
      out.append(node.name);
      if (!alternate) {
        out.append(" { ");
        for (std::size_t i = 0; i < node.fields.size(); ++i) {
          // The separator goes before each field but the first, so the compact layout has no
          // trailing comma, unlike the alternate one.
          if (i > 0) out.append(", ");
          out.append(node.field_names[i]);
          out.append(": ");
          render(node.fields[i], false, indent, out);
        }
        out.append(" }");
        return;
      }
      out.append(" {\n");
      for (std::size_t i = 0; i < node.fields.size(); ++i) {
        out.append(indent + 4, ' ');
        out.append(node.field_names[i]);
        out.append(": ");
        // The value continues the field's line, so it is given that line's indent, which is where
        // its closing bracket must line up.
        render(node.fields[i], true, indent + 4, out);
        out.append(",\n");
      }
      // Back to the column of the line that opened the record. The comma and line break after the
      // bracket, if any, come from the parent.
      out.append(indent, ' ');
      out.push_back('}');
      return;
  }
}

// Starts at indent 0 and returns text without a final line break, so callers can embed it in a
// longer message.
std::string rendered(const DebugNode& node, bool alternate) {
  std::string out;
  render(node, alternate, 0, out);
  return out;
}

// The node_of overloads stand in dependency order: an ordinary function sees just the declarations
// above it, so an overload for a part must come before those that use it. The tokenizer name is
// quoted here because render writes words unchanged.
DebugNode node_of(const TokenizerName& name) {
  return DebugNode::wrapper("TokenizerName", DebugNode::word(debug_quoted(name.name)));
}

DebugNode node_of(const TextFieldIndexing& indexing) {
  return DebugNode::record("TextFieldIndexing", {
                                                    {"record", DebugNode::word(std::string(record_option_name(indexing.record)))},
                                                    {"fieldnorms", DebugNode::flag(indexing.fieldnorms)},
                                                    {"tokenizer", node_of(indexing.tokenizer)},
                                                });
}

// An absent value is the bare word "None"; a present one is wrapped, as in "Some(TextFieldIndexing
// { ... })".
DebugNode node_of(const std::optional<TextFieldIndexing>& indexing) {
  if (!indexing) return DebugNode::word("None");
  // The dereferenced value matches the overload above exactly, so this does not call itself
  // through a conversion back to optional.
  return DebugNode::wrapper("Some", node_of(*indexing));
}

// The two alternatives get different shapes: a flag gives "IsEnabled(true)", while a tokenizer
// gives a record with one named field.
DebugNode node_of(const FastFieldTextOptions& fast) {
  if (const auto* flag = std::get_if<FastFieldTextOptions::IsEnabled>(&fast.value)) {
    return DebugNode::wrapper("IsEnabled", DebugNode::flag(flag->enabled));
  }
  // std::get throws std::bad_variant_access if the variant holds neither alternative, so a new
  // alternative needs its own branch before this line.
  const auto& named = std::get<FastFieldTextOptions::EnabledWithTokenizer>(fast.value);
  return DebugNode::record("EnabledWithTokenizer", {{"with_tokenizer", node_of(named.with_tokenizer)}});
}

// Field order here is part of the output, as it is in the overloads below; moving a line changes
// the text.
DebugNode node_of(const TextOptions& o) {
  return DebugNode::record("TextOptions", {
                                              {"indexing", node_of(o.indexing)},
                                              {"stored", DebugNode::flag(o.stored)},
                                              {"fast", node_of(o.fast)},
                                              {"coerce", DebugNode::flag(o.coerce)},
                                          });
}

DebugNode node_of(const NumericOptions& o) {
  return DebugNode::record("NumericOptions", {
                                                 {"indexed", DebugNode::flag(o.indexed)},
                                                 {"fieldnorms", DebugNode::flag(o.fieldnorms)},
                                                 {"fast", DebugNode::flag(o.fast)},
                                                 {"stored", DebugNode::flag(o.stored)},
                                                 {"coerce", DebugNode::flag(o.coerce)},
                                             });
}

// The precision is a named value, so it is written as an unquoted word beside the true and false
// of the flags.
DebugNode node_of(const DateOptions& o) {
  return DebugNode::record("DateOptions", {
                                              {"indexed", DebugNode::flag(o.indexed)},
                                              {"fieldnorms", DebugNode::flag(o.fieldnorms)},
                                              {"fast", DebugNode::flag(o.fast)},
                                              {"stored", DebugNode::flag(o.stored)},
                                              {"precision", DebugNode::word(std::string(date_precision_name(o.precision)))},
                                          });
}

DebugNode node_of(const FacetOptions& o) {
  return DebugNode::record("FacetOptions", {{"stored", DebugNode::flag(o.stored)}});
}

DebugNode node_of(const BytesOptions& o) {
  return DebugNode::record("BytesOptions", {
                                               {"indexed", DebugNode::flag(o.indexed)},
                                               {"fieldnorms", DebugNode::flag(o.fieldnorms)},
                                               {"fast", DebugNode::flag(o.fast)},
                                               {"stored", DebugNode::flag(o.stored)},
                                           });
}

DebugNode node_of(const JsonObjectOptions& o) {
  return DebugNode::record("JsonObjectOptions", {
                                                    {"stored", DebugNode::flag(o.stored)},
                                                    {"indexing", node_of(o.indexing)},
                                                    {"fast", node_of(o.fast)},
                                                    {"expand_dots_enabled", DebugNode::flag(o.expand_dots_enabled)},
                                                });
}

// The flags stand in a different order here than in NumericOptions: fast and stored come before
// indexed.
DebugNode node_of(const IpAddrOptions& o) {
  return DebugNode::record("IpAddrOptions", {
                                                {"fast", DebugNode::flag(o.fast)},
                                                {"stored", DebugNode::flag(o.stored)},
                                                {"indexed", DebugNode::flag(o.indexed)},
                                                {"fieldnorms", DebugNode::flag(o.fieldnorms)},
                                            });
}

}  // namespace

// Each of these overloads builds a fresh tree per call, and the returned string keeps no reference
// to the options.
std::string debug_text(const TextFieldIndexing& indexing, bool alternate) { return rendered(node_of(indexing), alternate); }
std::string debug_text(const FastFieldTextOptions& fast, bool alternate) { return rendered(node_of(fast), alternate); }
std::string debug_text(const TextOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const NumericOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const DateOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const FacetOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const BytesOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const JsonObjectOptions& options, bool alternate) { return rendered(node_of(options), alternate); }
std::string debug_text(const IpAddrOptions& options, bool alternate) { return rendered(node_of(options), alternate); }

std::string debug_text(const FieldType& type, bool alternate) {
  // The visitor picks the node_of overload by the type of the options held, so a new options type
  // without an overload fails to compile here. The tag supplies the outer name separately.
  DebugNode options = std::visit([](const auto& o) { return node_of(o); }, type.options());
  return rendered(DebugNode::wrapper(std::string(field_type_variant_name(type.tag())), std::move(options)), alternate);
}

}  // namespace orvalin
