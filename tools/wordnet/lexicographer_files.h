#pragma once
// WordNet's lexicographer file numbers of nouns (the names in its lexnames file), as the data
// files give them for each synset.
#include <cstdint>

namespace tolvaran::wordnet {

inline constexpr std::uint32_t kNounAct = 4;
inline constexpr std::uint32_t kNounAnimal = 5;
inline constexpr std::uint32_t kNounArtifact = 6;
inline constexpr std::uint32_t kNounAttribute = 7;
inline constexpr std::uint32_t kNounBody = 8;
inline constexpr std::uint32_t kNounCognition = 9;
inline constexpr std::uint32_t kNounCommunication = 10;
inline constexpr std::uint32_t kNounFeeling = 12;
inline constexpr std::uint32_t kNounFood = 13;
inline constexpr std::uint32_t kNounGroup = 14;
inline constexpr std::uint32_t kNounLocation = 15;
inline constexpr std::uint32_t kNounObject = 17;
inline constexpr std::uint32_t kNounPerson = 18;
inline constexpr std::uint32_t kNounPhenomenon = 19;
inline constexpr std::uint32_t kNounPlant = 20;
inline constexpr std::uint32_t kNounProcess = 22;
inline constexpr std::uint32_t kNounQuantity = 23;
inline constexpr std::uint32_t kNounState = 26;
inline constexpr std::uint32_t kNounSubstance = 27;
inline constexpr std::uint32_t kNounTime = 28;

}  // namespace tolvaran::wordnet
