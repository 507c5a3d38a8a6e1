#pragma once
// Explanation: one node of the tree that tells how a score came about: a value, a description,
// the child nodes whose values combine into it, and context texts. A node is a plain value;
// copying it copies its whole subtree.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvalin {

class Explanation {
 public:
  Explanation(std::string description, float value) : value_(value), description_(std::move(description)) {}

  float value() const { return value_; }
  const std::string& description() const { return description_; }
  // Absent until the first child or text is added.
  const std::optional<std::vector<Explanation>>& details() const { return details_; }
  const std::optional<std::vector<std::string>>& context() const { return context_; }

  void add_detail(Explanation child) {
    if (!details_) details_.emplace();
    details_->push_back(std::move(child));
  }
  // Adds a leaf child.
  void add_const(std::string description, float value) { add_detail(Explanation(std::move(description), value)); }
  void add_context(std::string text) {
    if (!context_) context_.emplace();
    context_->push_back(std::move(text));
  }

  bool operator==(const Explanation&) const = default;

 private:
  float value_;
  std::string description_;
  std::optional<std::vector<Explanation>> details_;
  std::optional<std::vector<std::string>> context_;
};

}  // namespace orvalin
