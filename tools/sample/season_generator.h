// A season of meeting days over one population of horses: every date holds a meeting at each chosen
// racecourse, every race takes its runners from the horses of its age and class that have rested long
// enough, and what they did goes into their records, so that the horse-record files of later days carry
// the course, date and finishing position of the races run on earlier days.
#pragma once

#include <memory>

#include "tools/sample/sample_generator.h"

namespace pavu::sample {

class Season {
 public:
  explicit Season(const SampleOptions& options);
  ~Season();
  Season(const Season&) = delete;
  Season& operator=(const Season&) = delete;

  // The next meeting day, in the order of the days made on their own: each date takes every course once
  // before the next date. Its finishing positions are filled.
  MeetingDayFiles next_day();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pavu::sample
