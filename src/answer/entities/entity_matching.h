#pragma once
// Finding the stored entities that a question names: runs of four tokens down to one, each
// looked up (with its singular forms) among every module's entity names and surface texts.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The matches in the tokens: windows of 4, 3, 2 and 1 tokens, each length left to right. A
// window is skipped when a token of it already matched, or when it is a single stopword. The
// first candidate text (the phrase, then its singular forms) that some module knows gives the
// window's refs, one per module that knows it, in module order.
std::vector<EntityMatch> match_entities(const KnowledgeBase& base, std::span<const std::string> tokens);

// Whether an article stands right before token `start` ("a bear", "the flu"): the words after it
// are read as a noun.
bool follows_article(std::span<const std::string> tokens, std::size_t start);

// A match whose first entity is named like "health benefits" names an aspect, not a subject.
bool is_aspect_match(const KnowledgeBase& base, const EntityMatch& match);

// The distinct entities named in the question's first 96 tokens, in first-seen order.
std::vector<EntityRef> match_question_entities(const KnowledgeBase& base, std::string_view question);

// The distinct entities of the matches, in first-seen order: match_question_entities for the
// matches of the question's tokens.
std::vector<EntityRef> distinct_entities(std::span<const EntityMatch> matches);

}  // namespace tolvaran
