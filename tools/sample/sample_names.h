// The words the sample writer builds its texts from: horse names, jockeys and race names, all
// Shift-JIS, converted once.
#pragma once

#include <string>
#include <vector>

namespace pavu::sample {

// Katakana words of one to seven characters; a horse name is one or two of them, at most nine
// characters (eighteen bytes) in all.
const std::vector<std::string>& horse_name_words();

// The words above and as many again, for a season whose horses all bear different names.
const std::vector<std::string>& season_horse_name_words();

// Jockey surnames, at most eight bytes.
const std::vector<std::string>& jockey_names();

// Names of the day's feature races (特別 and ステークス), at most ten characters.
const std::vector<std::string>& feature_race_names();

}  // namespace pavu::sample
