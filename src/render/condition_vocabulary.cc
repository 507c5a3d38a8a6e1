/*
 * Decides whether a text names a condition by comparing runs of its words with a fixed list. The
 * text is first cut into cleaned words, which are checked as written against the abbreviations,
 * then lower-cased and joined into phrases. From each starting word the longest phrase is tried
 * first, in its own form and then with its last word made singular. Both lists are searched
 * through indexes built on first use, and a match is returned as a view of the list entry, not of
 * the text.
 */
#include "src/render/condition_vocabulary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Entries must look the way text does after condition_words and lower-casing: no apostrophes,
// single spaces between words. "Hodgkin's" loses its possessive and meets "hodgkin disease", while
// a text written without the apostrophe needs the separate entry "hodgkins disease". Regular
// plurals need no entry of their own. The order here is free, because the index sorts its own copy
// of the views.
constexpr auto kConditionNames = std::to_array<std::string_view>({
    "cancer", "tumor", "tumour", "carcinoma", "leukemia", "leukaemia", "lymphoma", "melanoma",
    "sarcoma", "myeloma", "glioblastoma", "glioma", "mesothelioma", "neuroblastoma", "malignancy",
    "metastasis", "hodgkin disease", "hodgkins disease", "hodgkin lymphoma", "heart disease",
    "cardiovascular disease", "coronary artery disease", "coronary heart disease", "heart attack",
    "myocardial infarction", "heart failure", "congestive heart failure", "cardiac arrest",
    "stroke", "hypertension", "high blood pressure", "hypotension", "atherosclerosis",
    "arteriosclerosis", "arrhythmia", "atrial fibrillation", "afib", "angina", "cardiomyopathy",
    "aneurysm", "peripheral artery disease", "peripheral arterial disease", "deep vein thrombosis",
    "thrombosis", "blood clot", "embolism", "varicose vein", "high cholesterol",
    "hypercholesterolemia", "hyperlipidemia", "high triglycerides", "endocarditis", "pericarditis",
    "myocarditis", "diabetes", "diabetic", "prediabetes", "pre diabetes", "insulin resistance",
    "metabolic syndrome", "obesity", "gout", "hypoglycemia", "hyperglycemia", "hypothyroidism",
    "hyperthyroidism", "hashimoto", "hashimotos", "hashimoto disease", "hashimotos disease",
    "graves disease", "goiter", "thyroid disease", "cushing syndrome", "cushings syndrome",
    "addison disease", "addisons disease", "pcos", "polycystic ovary syndrome",
    "polycystic ovarian syndrome", "gestational diabetes", "alzheimer", "alzheimers",
    "alzheimer disease", "alzheimers disease", "dementia", "parkinson", "parkinsons",
    "parkinson disease", "parkinsons disease", "multiple sclerosis",
    "amyotrophic lateral sclerosis", "lou gehrig disease", "lou gehrigs disease", "epilepsy",
    "seizure", "migraine", "neuropathy", "huntington disease", "huntingtons disease",
    "cerebral palsy", "meningitis", "encephalitis", "concussion", "traumatic brain injury",
    "bell palsy", "bells palsy", "tourette syndrome", "tourettes", "narcolepsy",
    "restless legs syndrome", "restless leg syndrome", "vertigo", "tinnitus", "neuralgia",
    "sciatica", "autism", "adhd", "attention deficit disorder",
    "attention deficit hyperactivity disorder", "depression", "major depressive disorder",
    "bipolar", "bipolar disorder", "schizophrenia", "anxiety disorder", "panic disorder", "ptsd",
    "post traumatic stress disorder", "ocd", "obsessive compulsive disorder", "anorexia", "bulimia",
    "eating disorder", "insomnia", "psychosis", "addiction", "alcoholism", "postpartum depression",
    "seasonal affective disorder", "asthma", "copd", "chronic obstructive pulmonary disease",
    "emphysema", "bronchitis", "pneumonia", "tuberculosis", "cystic fibrosis", "pulmonary fibrosis",
    "sleep apnea", "sinusitis", "sinus infection", "allergic rhinitis", "hay fever",
    "whooping cough", "pertussis", "lung disease", "pleurisy", "croup", "influenza", "flu",
    "common cold", "covid", "covid 19", "covid19", "coronavirus", "hiv", "hepatitis", "herpes",
    "cold sore", "shingles", "chickenpox", "chicken pox", "measles", "mumps", "rubella", "polio",
    "malaria", "lyme disease", "lyme", "tetanus", "cholera", "typhoid", "dengue", "ebola", "zika",
    "rabies", "mononucleosis", "strep throat", "staph infection", "mrsa", "sepsis",
    "urinary tract infection", "uti", "bladder infection", "yeast infection", "candidiasis",
    "candida", "ringworm", "athlete foot", "athletes foot", "scabies", "hpv", "chlamydia",
    "gonorrhea", "syphilis", "std", "sexually transmitted disease",
    "sexually transmitted infection", "norovirus", "salmonella", "food poisoning", "pink eye",
    "conjunctivitis", "ear infection", "otitis", "tonsillitis", "rsv", "smallpox", "leprosy",
    "anthrax", "botulism", "giardia", "toxoplasmosis", "h pylori", "helicobacter pylori", "crohn",
    "crohns", "crohn disease", "crohns disease", "ulcerative colitis", "colitis",
    "irritable bowel syndrome", "ibs", "inflammatory bowel disease", "ibd", "celiac",
    "celiac disease", "coeliac disease", "gerd", "acid reflux", "gastroesophageal reflux disease",
    "peptic ulcer", "stomach ulcer", "ulcer", "gastritis", "gastroenteritis", "diverticulitis",
    "pancreatitis", "gallstone", "gallbladder disease", "hemorrhoid", "appendicitis", "cirrhosis",
    "fatty liver", "fatty liver disease", "liver disease", "sibo", "kidney disease",
    "chronic kidney disease", "kidney failure", "renal failure", "kidney stone", "nephritis",
    "incontinence", "cystitis", "interstitial cystitis", "enlarged prostate", "bph", "prostatitis",
    "arthritis", "osteoarthritis", "rheumatoid arthritis", "osteoporosis", "osteopenia",
    "fibromyalgia", "lupus", "scoliosis", "tendonitis", "tendinitis", "bursitis",
    "carpal tunnel syndrome", "carpal tunnel", "muscular dystrophy", "rickets", "scurvy",
    "ankylosing spondylitis", "plantar fasciitis", "herniated disc", "eczema", "psoriasis", "acne",
    "rosacea", "dermatitis", "hives", "vitiligo", "cellulitis", "impetigo", "wart", "alopecia",
    "glaucoma", "cataract", "macular degeneration", "retinopathy", "diabetic retinopathy", "anemia",
    "anaemia", "sickle cell disease", "sickle cell anemia", "hemophilia", "hemochromatosis",
    "thalassemia", "autoimmune disease", "autoimmune disorder", "rheumatic fever", "sarcoidosis",
    "scleroderma", "sjogren syndrome", "sjogrens syndrome", "guillain barre syndrome",
    "myasthenia gravis", "chronic fatigue syndrome", "allergy", "food allergy", "anaphylaxis",
    "lymphedema", "edema", "endometriosis", "fibroid", "uterine fibroid", "preeclampsia",
    "infertility", "erectile dysfunction", "pmdd", "gingivitis", "periodontitis",
    "periodontal disease", "gum disease", "tooth decay", "beriberi", "pellagra", "kwashiorkor",
    "jaundice", "down syndrome", "spina bifida",
});

// An entry with more words than this could never be found, as no longer phrase is built.
constexpr std::size_t kLongestPhraseWords = 5;
// Four bytes let "stds" become "std". The minimum also keeps the longest ending, three bytes,
// inside the last word, so removing it never reaches the space or the word before.
constexpr std::size_t kShortestPluralWord = 4;  // bytes; shorter last words are never reduced
constexpr char32_t kRightSingleQuotationMark = 0x2019;

// Plural endings of a phrase's last word and their singular replacements, tried in order.
struct PluralEnding {
  std::string_view ending;
  std::string_view singular;
};
// A replacement that matches nothing does not end the attempts. "strokes" first becomes "strok",
// which is not listed, and then "stroke", which is; "allergies" succeeds at once as "allergy".
constexpr std::array<PluralEnding, 3> kPluralEndings = {{{"ies", "y"}, {"es", ""}, {"s", ""}}};

bool is_apostrophe(char32_t c) { return c == '\'' || c == '`' || c == kRightSingleQuotationMark; }

// Apostrophes and a possessive s after them dropped, word characters kept, anything else a
// space, split into words.
std::vector<std::string> condition_words(std::string_view text) {
  // Collects the kept characters in their original case, which the abbreviation check depends on.
  std::string normal;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedChar d = decode_utf8(text, pos);
    if (is_apostrophe(d.code_point)) {
      pos += d.length;
      // The s goes only when the word ends right after it: "Crohn's disease" gives "Crohn
      // disease", but "O'Sullivan" gives "OSullivan".
      if (pos < text.size() && (text[pos] == 's' || text[pos] == 'S')) {
        const std::size_t after = pos + 1;
        // The end test must come first, so that nothing is decoded past the end of the text.
        if (after >= text.size() || !is_word_character(decode_utf8(text, after).code_point)) {
          pos = after;
        }
      }
      // No space is written for an apostrophe, so the letters on both sides join into one word.
      continue;
    }
    if (is_word_character(d.code_point)) {
      normal.append(text.substr(pos, d.length));
    } else {
      normal.push_back(' ');
    }
    pos += d.length;
  }
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < normal.size()) {
    const std::size_t space = normal.find(' ', start);
    const std::size_t end = space == std::string::npos ? normal.size() : space;
    // Neighbouring separators leave several spaces in a row; the empty pieces between them are
    // skipped here.
    if (end > start) words.push_back(normal.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Vocabulary entries grouped by byte length and sorted within each group. Entries are
// distinct, so which entry a text equals does not depend on the order searched.
class NamesByLength {
 public:
  template <class Range>
  explicit NamesByLength(const Range& entries) {
    for (std::string_view name : entries) {
      // A group's index is the byte length itself, hence the extra slot. Lengths that no entry has
      // keep an empty group.
      if (name.size() >= groups_.size()) groups_.resize(name.size() + 1);
      // Only the view is stored, so the characters behind the entries must outlive the index; both
      // lists used here are made of string literals.
      groups_[name.size()].push_back(name);
    }
    for (auto& group : groups_) std::sort(group.begin(), group.end());
  }
  std::optional<std::string_view> find(std::string_view phrase) const {
    // A phrase longer than the longest entry has no group, and indexing without this test would
    // run out of range.
    if (phrase.size() >= groups_.size()) return std::nullopt;
    const auto& group = groups_[phrase.size()];
    const auto found = std::lower_bound(group.begin(), group.end(), phrase);
    if (found == group.end() || *found != phrase) return std::nullopt;
    // Returns the stored view rather than the argument, so the result stays valid after the
    // caller's phrase buffer changes or is gone.
    return *found;
  }

 private:
  std::vector<std::vector<std::string_view>> groups_;
};

std::optional<std::string_view> find_name(std::string_view phrase) {
  // Built on the first call and kept until the program ends; the language makes this
  // initialisation run once even when threads arrive together.
  static const NamesByLength names(kConditionNames);
  return names.find(phrase);
}

std::optional<std::string_view> find_abbreviation(std::string_view word) {
  // Kept apart from the names because it is asked with words in their original case: "MS" matches,
  // "ms" does not.
  static const NamesByLength abbreviations(kConditionAbbreviations);
  return abbreviations.find(word);
}

// The entry that the phrase, or the phrase with a singular form of its last word, equals.
// `variant` is scratch space reused across calls.
std::optional<std::string_view> find_name_or_singular(std::string_view phrase, std::size_t last_word_size,
                                                      std::string& variant) {
  // The unchanged phrase goes first, so names that themselves end in s, such as "diabetes" or
  // "shingles", match before any ending is cut.
  if (const auto name = find_name(phrase)) return name;
  if (last_word_size < kShortestPluralWord) return std::nullopt;
  for (const PluralEnding& plural : kPluralEndings) {
    if (!phrase.ends_with(plural.ending)) continue;
    // Overwrites what the previous ending left behind. The view returned below points into the
    // vocabulary, so reusing this buffer does not disturb it.
    variant.assign(phrase.substr(0, phrase.size() - plural.ending.size()));
    variant.append(plural.singular);
    if (const auto name = find_name(variant)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> condition_names() { return kConditionNames; }

std::optional<std::string_view> match_conditions(std::string_view text) {
  std::vector<std::string> words = condition_words(text);
  // This pass covers the whole text before any name is tried, so "asthma and TB" yields "TB". It
  // must precede the lower-casing below, which would erase the difference between "ADD" and "add".
  for (const std::string& word : words)
    if (const auto abbreviation = find_abbreviation(word)) return abbreviation;
  for (std::string& word : words) word = to_lower(word);
  std::string phrase, variant;
  // For "high blood pressure today" the lengths are 4, 10, 19 and 25, so each shorter phrase is a
  // prefix of one buffer and needs no joining of its own.
  std::array<std::size_t, kLongestPhraseWords + 1> ends{};  // ends[k]: length of the k-word phrase
  // An earlier start wins over a longer name further on: "flu and heart failure" yields "flu". A
  // text without words skips the loop and gives none.
  for (std::size_t start = 0; start < words.size(); ++start) {
    // Near the end fewer words remain than the limit allows; this keeps the phrase within the list
    // of words.
    const std::size_t longest = std::min(kLongestPhraseWords, words.size() - start);
    phrase = words[start];
    ends[1] = phrase.size();
    for (std::size_t k = 2; k <= longest; ++k) {
      phrase.append(" ").append(words[start + k - 1]);
      ends[k] = phrase.size();
    }
    // Going from long to short makes "diabetic retinopathy" win over "diabetic". The unsigned
    // counter stops at 0 and never wraps.
    for (std::size_t k = longest; k >= 1; --k) {
      // The view is taken once the phrase is complete, since a further append could move its
      // buffer.
      const std::string_view candidate = std::string_view(phrase).substr(0, ends[k]);
      // The size passed is that of the candidate's own last word, the only one that may lose a
      // plural ending.
      if (const auto name = find_name_or_singular(candidate, words[start + k - 1].size(), variant)) return name;
    }
  }
  return std::nullopt;
}

bool answer_names_condition(std::string_view question, std::span<const SummarySection> summary) {
  // The question is the cheapest test and settles the answer without reading the summary.
  if (match_conditions(question)) return true;
  // Each heading and sentence is matched by itself, so a name split between two of them does not
  // count. An empty summary leaves the answer false.
  for (const SummarySection& section : summary) {
    if (match_conditions(section.heading)) return true;
    for (const SummarySentence& sentence : section.sentences) {
      if (match_conditions(sentence.text)) return true;
    }
  }
  return false;
}

}  // namespace tolvaran
