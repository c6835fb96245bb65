// Today's racing terms in the codes of the race-card and horse-record files, whose terms are those of
// the 1990s: racecourses by their course number, surface and direction as track codes, going codes,
// classes as class codes and the age conditions counted the old way. Every mapping is in the tables of
// modern_terms.cpp, and only there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavu::import {

// What a racecourse field names: one of the ten JRA racecourses (course number 1 to 10), or a track
// outside them (a local track, a course abroad), whose races cannot stand in a past-race block.
struct CourseOfTable {
  int course_number = 0;  // 0 for a track outside the JRA
  int meeting_number = 0, day_number = 0;  // from the "1回中山1日" form, else 0
};
// The name (札幌 … 小倉), the two-digit code of today's tables (01 … 10) or the "1回中山1日" form;
// empty for an empty field. Any other text is a track outside the JRA.
std::optional<CourseOfTable> course_of(std::string_view sjis_field);

enum class Surface { turf, dirt, steeplechase };
enum class Direction { usual, left, right, straight };

// Surface, direction and distance of a course field (芝1600, ダ1200, ダート1800, 障3000, 芝右 外1600,
// 芝1600m); or of a distance field given apart from the surface (1600).
struct CourseShape {
  std::optional<Surface> surface;
  Direction direction = Direction::usual;
  bool outer = false;  // 外: the outer turf course
  int metres = 0;
};
std::optional<CourseShape> course_shape_of(std::string_view sjis_field);
std::optional<Surface> surface_of(std::string_view sjis_field);
std::optional<Direction> direction_of(std::string_view sjis_field);

// The track code of a race at a racecourse (course number 1 to 10).
int track_code(Surface surface, Direction direction, bool outer, int course_number);

// Going code 1 (良) to 4 (不良); 稍 and 不 stand for 稍重 and 不良.
std::optional<int> going_code(std::string_view sjis_field);

// The three-character class code of a class text (新馬 701, 未勝利 703, 1勝クラス and 500万下 005, …,
// every open, listed and graded race 999); empty when the text names no class. search: the class may
// stand anywhere in the text (条件 3歳以上1勝クラス, a race name), not only as the whole of it.
std::optional<std::string> class_code(std::string_view sjis_text, bool search = false);

// The breed and age code of an age condition (2歳, 3歳以上, 障害4歳以上, アラ系4歳 …) of a race run in
// `year` (four digits): ages given since 2001 are one year lower than the old count, those before are
// taken as they are. Empty when the text names no condition of that count.
std::optional<int> breed_and_age_code(std::string_view sjis_text, int year);

// Whether a condition text says steeplechase (障害).
bool says_steeplechase(std::string_view sjis_text);

// The text with full-width digits, letters and signs made ASCII and full-width blanks made blanks, for
// reading numbers and terms (never names).
std::string narrowed(std::string_view sjis_text);

}  // namespace pavu::import
