/*
 * Orders runners by score and turns that order into ranks; the full sort is the partial one with a
 * pass for every entry, so ties fall alike in both.
 */
#include "predictor/scoring/ranking.h"

#include <algorithm>
#include <utility>

#include "common/sjis.h"

namespace pavu {

void exchange_sort(std::span<float> scores, std::span<int> runners) {
  exchange_sort_leading(scores, runners, std::min(scores.size(), runners.size()));
}

void exchange_sort_leading(std::span<float> scores, std::span<int> runners, std::size_t places) {
  const std::size_t n = std::min(scores.size(), runners.size());
  for (std::size_t p = 0; p + 1 < n && p < places; ++p) {
    for (std::size_t q = p + 1; q < n; ++q) {
      // Equal scores are not exchanged, yet ties can still be reversed: 5, 5, 9 for runners 1, 2,
      // 3 ends as 3, 2, 1.
      if (scores[p] < scores[q]) {
        std::swap(scores[p], scores[q]);
        std::swap(runners[p], runners[q]);
      }
    }
  }
}

Ranking rank_runners(std::span<const float> overall_scores) {
  Ranking ranking;
  ranking.runner_count = static_cast<int>(std::min<std::size_t>(overall_scores.size(), kMaxRunners));
  const auto n = static_cast<std::size_t>(ranking.runner_count);
  for (std::size_t i = 0; i < n; ++i) {
    ranking.order[i] = static_cast<int>(i) + 1;
    ranking.sorted[i] = overall_scores[i];
  }
  exchange_sort(std::span<float>(ranking.sorted.data(), n), std::span<int>(ranking.order.data(), n));
  // Inverts order: 3, 1, 2 gives ranks 2, 3, 1.
  for (std::size_t p = 0; p < n; ++p) ranking.rank[ranking.order[p] - 1] = static_cast<int>(p) + 1;
  return ranking;
}

const std::string& prediction_mark(int rank) {
  static const std::array<std::string, 7> marks = {sjis("‥"), sjis("◎"), sjis("○"), sjis("▲"),
                                                   sjis("△"), sjis("△"), sjis("×")};
  // The 0 that rank keeps for unused entries also takes marks[0].
  return rank >= 1 && rank <= 6 ? marks[static_cast<std::size_t>(rank)] : marks[0];
}

}  // namespace pavu
