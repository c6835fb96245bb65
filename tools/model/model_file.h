// The model file: a small JSON text (UTF-8) that states the features, the coefficients of every group,
// the days the model was fitted on and its in-sample scores. Numbers are written in their shortest
// form that reads back to the same double, so the coefficients read are exactly those fitted.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/model/chance_model.h"

namespace pavu::model {

inline constexpr std::string_view kModelFormat = "pavu-chance-model";
inline constexpr int kModelVersion = 2;  // 2: with the shape of the chances to finish in the first three

// A model file that is not JSON, or not a chance model this program can use; what() says why.
class ModelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string model_json(const ChanceModel& model);

// Reads what model_json writes. Throws ModelFileError when the text is not JSON, names another format
// or version, states other features than this program computes, or lacks a field it needs.
ChanceModel read_model_json(std::string_view text);

// The model of a model file (Shift-JIS path). Throws FileError when it cannot be read, ModelFileError
// (naming the file) when it holds no model.
ChanceModel read_model_file(std::string_view sjis_path);

}  // namespace pavu::model
