// The exchange procedure that orders runners by score, best first, for the ranking and for every trial of
// the place-rate simulation; and the prediction marks of the top six. How it treats equal scores is part
// of the result, so this one procedure is used everywhere.
#pragma once

#include <array>
#include <span>
#include <string>

#include "predictor/race/race_data.h"

namespace pavu {

// For p = 1 … n − 1 and q = p … n, the entries at p and q (score and runner together) are exchanged
// when the score at p is below the score at q.
void exchange_sort(std::span<float> scores, std::span<int> runners);

// The same procedure stopped after its first `places` passes. Pass p only exchanges the entry at p with
// later ones, so the first `places` entries are then exactly where the whole procedure leaves them.
void exchange_sort_leading(std::span<float> scores, std::span<int> runners, std::size_t places);

struct Ranking {
  int runner_count = 0;
  std::array<int, kMaxRunners> order{};     // runner numbers (1 …), best first
  std::array<float, kMaxRunners> sorted{};  // their overall scores in the same order
  std::array<int, kMaxRunners> rank{};      // rank of runner i at index i - 1
};

Ranking rank_runners(std::span<const float> overall_scores);

// "◎" rank 1, "○" rank 2, "▲" rank 3, "△" ranks 4 and 5, "×" rank 6, "‥" all others (Shift-JIS).
const std::string& prediction_mark(int rank);

}  // namespace pavu
