/*
 * Both names come from one helper that joins a letter, the meeting code as given and the
 * extension: code 1234567 gives R1234567.JRA for the race cards.
 */
#include "common/data_file_names.h"

namespace pavu {

namespace {

std::string data_file_name(char letter, std::string_view meeting_code) {
  std::string name(1, letter);
  name += meeting_code;
  name += kDataFileExtension;
  return name;
}

}  // namespace

std::string race_card_file_name(std::string_view meeting_code) { return data_file_name(kRaceCardLetter, meeting_code); }

std::string horse_record_file_name(std::string_view meeting_code) {
  return data_file_name(kHorseRecordLetter, meeting_code);
}

}  // namespace pavu
