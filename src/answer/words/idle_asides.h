#pragma once
// Asides that say nothing a question asks: "for no reason", "i don't know why". Told beside a
// trouble, they neither ask its cause nor name an aspect of it ("feel tense and edgy all the
// time for no reason", "feeling sick again and I don't know why").
#include <string>
#include <vector>

namespace tolvaran {

// The tokens without the asides, which are read after contractions are spelled out ("do not").
std::vector<std::string> drop_idle_asides(std::vector<std::string> tokens);

}  // namespace tolvaran
