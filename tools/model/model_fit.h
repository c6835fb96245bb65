// Fitting the chance model by maximum likelihood: Newton steps on the log-likelihood of the observed
// finishing orders, which is concave in the coefficients, so the steps go straight to its one peak.
// The pooled coefficients are fitted on all races; a racecourse and surface with enough races gets
// coefficients of its own, held towards the pooled ones by a penalty worth a few dozen races, so that a
// group's coefficients move only as far as its own races show. Then the shaping step of the chances to
// win, and that of the first three places, are fitted the same way on all races, their two features
// taken from the first step's chances. Everything is summed in the order of the races given, so the
// same races always give the same coefficients, bit for bit.
#pragma once

#include <array>
#include <vector>

#include "tools/model/chance_model.h"

namespace pavu::model {

// One race whose result was found for every runner, as the fit and the judging take it.
struct RaceSample {
  char course_digit = 0;
  Surface surface = Surface::turf;
  int runner_count = 0;
  RaceFeatures features{};
  std::array<int, kMaxRunners> positions{};           // 0: did not finish
  std::array<float, kMaxRunners> win_rates{};         // the simulation's first-place rates
  std::array<float, kMaxRunners> top_three_rates{};   // its first- to third-place rates summed
};

struct FitSettings {
  int group_races = 300;       // races a racecourse and surface needs for coefficients of its own
  double group_penalty = 40;   // weight of (b − pooled b)² / 2 in a group's fit
  double pooled_penalty = 1;   // weight of b² / 2 in the pooled fit, so that it is defined on any races
  double shape_penalty = 1;    // weight of the shaping step's (a − 1)² / 2 + b² / 2
  int max_steps = 100;
};

// Coefficients b maximising Σ log-likelihood of the first `places` places − penalty × |b − centre|² / 2.
Coefficients fit_coefficients(const std::vector<const RaceSample*>& races, int places, const Coefficients& centre,
                              double penalty, int max_steps);

// The whole model (without its days, which the caller knows), with its in-sample scores. Throws
// NonFiniteNumber when a chance or score of the races fitted on is not a finite number.
ChanceModel fit_model(const std::vector<RaceSample>& races, const FitSettings& settings = {});

// Adds the race's runners to the three win scores and the three top-three scores.
void add_race_to_scores(const RaceSample& race, const RaceChances& chances, ScoreTriple& win, ScoreTriple& top_three);

}  // namespace pavu::model
