// The betting combinations of a race (four two-horse pairs from the five best-ranked runners) and the
// betting file: a three-line header written when the run starts, then one 31-byte line per predicted race.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "predictor/scoring/ranking.h"

namespace pavu {

// A pair of places in the runner order (1 = top runner … 5).
struct PlacePair {
  int first, second;
};

struct CourseBetting {
  std::string_view name;                // UTF-8
  float dominance_margin;               // the top score must exceed the second by more than this
  std::array<PlacePair, 4> close_pairs;  // the pairs when the top runner does not dominate
};

// The ten racecourses in racecourse-table order.
const std::array<CourseBetting, 10>& course_betting_table();

// Runner numbers of the four combinations, lower number first. A pair that needs a place the race does
// not have (place 5 in a race of four runners) is {0, 0}.
using Combinations = std::array<std::array<int, 2>, 4>;
Combinations betting_combinations(std::string_view course_name, const Ranking& ranking);

// "05R  03 03-05 01-03 03-07 03-12": race number, top runner, the four combinations. A combination of
// {0, 0} is written as six blanks, so the line keeps its width and names no runner that is not there.
// Written into `line`, replacing what it held; its room is kept from race to race.
void write_combination_line(std::string& line, int race_number, const Ranking& ranking,
                            const Combinations& combinations);

// " 東京  96 年 5 回 8 日目 12月15日 [0003] " and the banner, from race 1's summary. Month and day are
// written without a leading zero; a month of 9 or less gets two blanks before it.
std::string meeting_line(std::string_view race_one_summary);

// The file's header: 78 "-", the meeting line, 78 "-", each ended by CR LF.
std::string betting_file_header(std::string_view meeting_line);
// The betting window's starting text: the same with 46 "-".
std::string betting_text_header(std::string_view meeting_line);

}  // namespace pavu
