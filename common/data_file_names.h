// The names of a meeting day's two data files, made from its meeting code: "R" + code + ".JRA" holds
// the race cards (one line per race), "H" + code + ".JRA" the horse records (one line per runner). The
// converter files them under these names and the predictor and the tools open them by them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavu {

inline constexpr char kRaceCardLetter = 'R';
inline constexpr char kHorseRecordLetter = 'H';
inline constexpr std::string_view kDataFileExtension = ".JRA";
// Letter, seven-character meeting code, extension.
inline constexpr std::size_t kDataFileNameLength = 1 + 7 + kDataFileExtension.size();

std::string race_card_file_name(std::string_view meeting_code);
std::string horse_record_file_name(std::string_view meeting_code);

}  // namespace pavu
